#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace Vextan::Framework {

// Base of components that exist once in a scene and are found there on first use. Nothing is
// created: the component must be placed in the scene; the first one found wins.
template <typename T> class LazySingleton : public Engine::Component {
public:
    static T* Instance() {
        if (!s_Instance) s_Instance = Engine::Engine::Instance() ? Engine::FindObjectOfType<T>() : nullptr;
        return s_Instance.Get();
    }

private:
    static inline Engine::Ref<T> s_Instance;
};

} // namespace Vextan::Framework
