#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "minigame/kit/PoolItem.h"

#include <string>
#include <type_traits>
#include <vector>

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine

namespace TreskCasualGameKit {

// Named pools of ready-made objects, so that a running game does not build scene objects. The
// pools are filled when the component is created.
class ObjectPooler : public Engine::Component {
public:
    std::vector<PoolItem> itemsToPool;
    std::vector<std::vector<Engine::Ref<Engine::GameObject>>> pooledItemsList;

    ObjectPooler() = default;
    explicit ObjectPooler(std::vector<PoolItem> items) : itemsToPool(std::move(items)) {}

    // The first object of the pool that is not active in the scene, set to `activeState`. When
    // every object is in use the pool grows by one: the game uses what it gets at once, so it
    // must always get something. Only a name that matches no pool answers null.
    Engine::GameObject* GetPooledObject(const std::string& itemName, bool activeState = false);
    Engine::GameObject* GetPooledObject(const std::string& itemName, Engine::Vector3 pos,
                                        bool activeState = false);
    Engine::GameObject* GetPooledObject(const std::string& itemName, const Engine::Transform& posRot,
                                        bool activeState = false);
    template <typename E>
    requires std::is_enum_v<E> Engine::GameObject* GetPooledObject(E item, bool activeState = false) {
        return GetPooledObject(NameOf(item), activeState);
    }
    template <typename E>
    requires std::is_enum_v<E> Engine::GameObject* GetPooledObject(E item, Engine::Vector3 pos,
                                                                   bool activeState = false) {
        return GetPooledObject(NameOf(item), pos, activeState);
    }
    template <typename E>
    requires std::is_enum_v<E> Engine::GameObject* GetPooledObject(E item, const Engine::Transform& posRot,
                                                                   bool activeState = false) {
        return GetPooledObject(NameOf(item), posRot, activeState);
    }

    void disablePooled(const std::string& itemName);
    void disableAllPooled();

    std::size_t PoolSize(const std::string& itemName) const;

protected:
    void Awake() override;

private:
    Engine::GameObject* MakeCopy(std::size_t pool);
};

} // namespace TreskCasualGameKit
