/*
 * Keeps lists of reusable scene objects, one list per entry of itemsToPool at the same index.
 * Awake fills them with inactive copies, GetPooledObject hands out a copy that is not active in
 * the scene, and deactivating that copy is what returns it. There is no other record of use.
 */
#include "minigame/kit/ObjectPooler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace TreskCasualGameKit {

// The lists are matched by index, so itemsToPool must keep its length and order afterwards.
void ObjectPooler::Awake() {
    pooledItemsList.clear();
    for (std::size_t i = 0; i < itemsToPool.size(); ++i) {
        pooledItemsList.emplace_back();
        for (int n = 0; n < itemsToPool[i].amountToPool; ++n)
            if (auto* copy = MakeCopy(i)) copy->SetActive(false);
    }
}

// A missing or null-returning factory falls back to a new object bearing the item's name.
Engine::GameObject* ObjectPooler::MakeCopy(std::size_t pool) {
    auto& item = itemsToPool[pool];
    Engine::GameObject* copy = item.objectToPool ? item.objectToPool() : nullptr;
    if (!copy) copy = Engine::GameObject::Create(item.itemName);
    copy->SetActive(false);
    pooledItemsList[pool].emplace_back(copy);
    return copy;
}

// The first entry with the name wins. An object requested inactive still counts as free, so a
// second call returns the same one until the caller activates it.
Engine::GameObject* ObjectPooler::GetPooledObject(const std::string& itemName, bool activeState) {
    for (std::size_t i = 0; i < itemsToPool.size(); ++i) {
        if (itemsToPool[i].itemName != itemName) continue;
        auto& list = pooledItemsList[i];
        // An object destroyed with its scene branch is gone for good; forget it.
        std::erase_if(list, [](const Engine::Ref<Engine::GameObject>& r) { return !r; });
        for (auto& ref : list) {
            if (!ref->IsActiveInHierarchy()) {
                ref->SetActive(activeState);
                return ref.Get();
            }
        }
        // shouldExpand only decides whether this is logged; the pool grows either way.
        if (!itemsToPool[i].shouldExpand)
            Engine::Log::Warning("Pool '{}' is used up and grows by one although it is not set to expand.",
                                 itemName);
        Engine::GameObject* copy = MakeCopy(i);
        copy->SetActive(activeState);
        return copy;
    }
    Engine::Log::Error("Item with this name not found. Compare the assigned name and the name being passed");
    return nullptr;
}

Engine::GameObject* ObjectPooler::GetPooledObject(const std::string& itemName, Engine::Vector3 pos,
                                                  bool activeState) {
    auto* object = GetPooledObject(itemName, activeState);
    // Placement comes after SetActive, so an object requested active is switched on at its old
    // position first.
    if (object) object->transform().SetPosition(pos);
    return object;
}

Engine::GameObject* ObjectPooler::GetPooledObject(const std::string& itemName,
                                                  const Engine::Transform& posRot, bool activeState) {
    auto* object = GetPooledObject(itemName, activeState);
    if (object) {
        object->transform().SetPosition(posRot.position());
        object->transform().SetRotation(posRot.rotation());
    }
    return object;
}

// Destroyed objects are only purged in GetPooledObject, hence the test of ref.
void ObjectPooler::disablePooled(const std::string& itemName) {
    for (std::size_t i = 0; i < itemsToPool.size(); ++i)
        if (itemsToPool[i].itemName == itemName)
            for (auto& ref : pooledItemsList[i])
                if (ref && ref->IsActiveSelf()) ref->SetActive(false);
}

void ObjectPooler::disableAllPooled() {
    for (auto& item : itemsToPool)
        disablePooled(item.itemName);
}

// Counts destroyed objects until the next purge; an unknown name gives 0, like an empty pool.
std::size_t ObjectPooler::PoolSize(const std::string& itemName) const {
    for (std::size_t i = 0; i < itemsToPool.size(); ++i)
        if (itemsToPool[i].itemName == itemName) return pooledItemsList[i].size();
    return 0;
}

} // namespace TreskCasualGameKit
