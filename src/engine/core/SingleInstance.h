#pragma once

#include <string_view>
#include <typeinfo>

namespace Engine {

class Component;
template <typename T> T* FindObjectOfType();

namespace detail {
bool ClaimSingleInstance(const std::type_info& type, Component* self, std::string_view refusal);
void ReleaseSingleInstance(const std::type_info& type, Component* self);
Component* CurrentSingleInstance(const std::type_info& type);
void RecordSingleInstance(const std::type_info& type, Component* self);
Component* CurrentOrFoundSingleInstance(const std::type_info& type, Component* (*findInScene)());
} // namespace detail

// For components of which the whole run has one (the app engine, the backend client, the scene
// loader, the pop-up queue...). Each engine keeps its own, so nothing carries over to the next
// engine. A second one is refused the same way everywhere: one warning, and the newcomer's
// object is destroyed at the end of the frame. Call `Claim` first thing in `Awake`:
//
//     void SceneManager::Awake() {
//         if (!Engine::SingleInstance<SceneManager>::Claim(this)) return;
//         ...
//     }
template <typename T> class SingleInstance {
public:
    // True when `self` is (now) the instance. `refusal` replaces the standard warning text.
    static bool Claim(T* self, std::string_view refusal = {}) {
        return detail::ClaimSingleInstance(typeid(T), self, refusal);
    }
    // Optional in `OnDestroy`: a destroyed instance is forgotten by itself.
    static void Release(T* self) { detail::ReleaseSingleInstance(typeid(T), self); }
    // The running engine's instance, or null.
    static T* Current() { return static_cast<T*>(detail::CurrentSingleInstance(typeid(T))); }

    // Not every one-of-a-kind component claims itself in `Awake`: some are placed in the scene
    // and found there the first time they are asked for, and one may take over on purpose when
    // it wakes. Neither may refuse the newcomer or destroy anything, so these record without
    // the refusal.
    //
    // Makes `self` the instance, replacing whichever one was recorded.
    static void Record(T* self) { detail::RecordSingleInstance(typeid(T), self); }
    // The recorded instance; when there is none (yet, or it was destroyed), the first active `T`
    // in the scene, which is then recorded. Null with no engine running or none in the scene.
    static T* CurrentOrFound() {
        return static_cast<T*>(detail::CurrentOrFoundSingleInstance(
            typeid(T), []() -> Component* { return FindObjectOfType<T>(); }));
    }
};

} // namespace Engine
