#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"

namespace Vextan::Framework {

// Base of components that exist once in a scene and are found there on first use. Nothing is
// created: the component must be placed in the scene; the first one found wins, and the
// running engine keeps it.
template <typename T> class LazySingleton : public Engine::Component {
public:
    static T* Instance() { return Engine::SingleInstance<T>::CurrentOrFound(); }
};

} // namespace Vextan::Framework
