/*
 * Keeps one component per type in a map owned by the running engine, keyed by `std::type_index`.
 * Claiming refuses a newcomer while a live instance holds the slot, whereas recording overwrites
 * the slot whatever it held. Lookups read the same map, and one of them falls back to a scene
 * search and stores the hit. With no engine running, claims fail, lookups give null and the rest
 * does nothing.
 */
#include "engine/core/SingleInstance.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Engine {
namespace {

// "Vextan::Framework::SceneManager" -> "SceneManager", for the warning.
std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with `malloc`, hence `std::free`. On failure the raw
    // `type.name()` is used.
    std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string name = status == 0 && full ? full.get() : type.name();
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

} // namespace

namespace detail {

bool ClaimSingleInstance(const std::type_info& type, Component* self, std::string_view refusal) {
    Engine* engine = Engine::Instance();
    if (!engine || !self) return false;
    Ref<Component>& slot = engine->m_SingleInstances[std::type_index(type)];
    // A holder already marked for destruction no longer blocks the slot, and claiming again with
    // the same `self` succeeds.
    if (slot && slot.Get() != self && !slot->IsMarkedForDestroy()) {
        if (refusal.empty())
            Log::Warning("A second {0} was removed; the first one stays.", ShortTypeName(type));
        else
            Log::Error(refusal);
        // The whole object goes, with its other components, so the caller must return at once on
        // false.
        Destroy(&self->gameObject());
        return false;
    }
    slot = self;
    return true;
}

void ReleaseSingleInstance(const std::type_info& type, Component* self) {
    Engine* engine = Engine::Instance();
    if (!engine) return;
    auto it = engine->m_SingleInstances.find(std::type_index(type));
    // Erases only its own entry: a refused newcomer that releases itself must not evict the
    // instance that stayed.
    if (it != engine->m_SingleInstances.end() && it->second.Get() == self)
        engine->m_SingleInstances.erase(it);
}

Component* CurrentSingleInstance(const std::type_info& type) {
    Engine* engine = Engine::Instance();
    if (!engine) return nullptr;
    auto it = engine->m_SingleInstances.find(std::type_index(type));
    return it == engine->m_SingleInstances.end() ? nullptr : it->second.Get();
}

void RecordSingleInstance(const std::type_info& type, Component* self) {
    Engine* engine = Engine::Instance();
    if (!engine || !self) return;
    engine->m_SingleInstances[std::type_index(type)] = self;
}

Component* CurrentOrFoundSingleInstance(const std::type_info& type, Component* (*findInScene)()) {
    Engine* engine = Engine::Instance();
    if (!engine) return nullptr;
    if (Component* current = CurrentSingleInstance(type)) return current;
    Component* found = findInScene();
    // A miss is not stored, so the next call searches the scene again.
    if (found) engine->m_SingleInstances[std::type_index(type)] = found;
    return found;
}

} // namespace detail
} // namespace Engine
