/*
 * Keeps two static tables keyed by type: one of factories, one of the objects they made.
 * registerSingleton stores a factory, resolve runs it on the first request and keeps the resulting
 * Holder, and later requests read that Holder. Registration has to come first, because resolve
 * gives null for a type without a factory. Registering a type again replaces its factory but not
 * an object already made from it.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

namespace Vextan::Framework {

// A static service locator: a requested type maps to a concrete type whose one instance is
// made on first use. Component types get a new scene object named after the requested type.
class LocatorKit {
public:
    template <typename T> static std::string FullName() {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = (status == 0 && demangled) ? demangled : typeid(T).name();
        // __cxa_demangle allocates with malloc, so the buffer is released with free; a null
        // pointer is fine here.
        std::free(demangled);
        return name;
    }

private:
    // Plain objects are owned here; components belong to their scene object and are referred to.
    struct Holder {
        std::shared_ptr<void> owned;
        Engine::Ref<Engine::Component> component;
        // Address of the component as the requested interface, stored because the Ref holds it as
        // a Component, whose address may differ. Get hands it out only while the Ref tests true.
        void* raw = nullptr;
        void* Get() const {
            if (owned) return owned.get();
            return component ? raw : nullptr;
        }
    };

    template <typename TInterface, typename TConcrete> static Holder Make() {
        if constexpr (std::is_base_of_v<Engine::Component, TConcrete>) {
            auto* object = Engine::GameObject::Create(FullName<TInterface>());
            TConcrete* c = object->template AddComponent<TConcrete>();
            Holder h;
            h.component = Engine::Ref<Engine::Component>(c);
            h.raw = static_cast<TInterface*>(c);
            return h;
        } else {
            auto made = std::make_shared<TConcrete>();
            TInterface* asInterface = made.get();
            // The aliasing constructor shares ownership with `made` but stores the interface's
            // address. resolve casts the void pointer straight back to the interface, which would
            // be wrong under multiple inheritance if the concrete address were stored.
            return Holder{std::shared_ptr<void>(made, asInterface), {}, nullptr};
        }
    }

public:
    template <typename TConcrete> static void registerSingleton() {
        registerSingleton<TConcrete, TConcrete>();
    }

    template <typename TInterface, typename TConcrete> static void registerSingleton() {
        static_assert(std::is_base_of_v<TInterface, TConcrete> || std::is_same_v<TInterface, TConcrete>);
        Registrations()[typeid(TInterface)] = [] { return Make<TInterface, TConcrete>(); };
    }

    template <typename TConcrete> static void registerSingleton(std::shared_ptr<TConcrete> instance) {
        registerSingleton<TConcrete>();
        // Puts the ready object where resolve looks before running a factory, replacing an earlier
        // one. The registration above is still needed, since resolve checks that table first.
        Instances()[typeid(TConcrete)] = Holder{std::shared_ptr<void>(instance, instance.get()), {}};
    }

    template <typename T> static T* resolve() {
        auto reg = Registrations().find(typeid(T));
        if (reg == Registrations().end()) return nullptr;
        auto inst = Instances().find(typeid(T));
        if (inst == Instances().end()) inst = Instances().emplace(typeid(T), reg->second()).first;
        return static_cast<T*>(inst->second.Get());
    }

    static void reset() {
        Registrations().clear();
        Instances().clear();
    }

private:
    static std::map<std::type_index, std::function<Holder()>>& Registrations() {
        static std::map<std::type_index, std::function<Holder()>> r;
        return r;
    }
    static std::map<std::type_index, Holder>& Instances() {
        static std::map<std::type_index, Holder> i;
        return i;
    }
};

} // namespace Vextan::Framework
