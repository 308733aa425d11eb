#pragma once

#include "engine/core/Engine.h"

#include <cstdint>
#include <vector>

namespace Engine {

// The running engine's enabled components of one kind (cameras, canvases, renderers, lights), in
// the order they were enabled: each engine draws only what it holds. The order number breaks the
// ties of a sort by depth or sorting order.
template <typename T> struct EnabledRegistry {
    std::vector<T*> enabled;
    std::uint64_t nextOrder = 1;

    // Null with no engine running.
    static EnabledRegistry* OfRunningEngine() { return Engine::RunningStateOrNull<EnabledRegistry>(); }
    // The running engine's enabled ones; none with no engine running.
    static const std::vector<T*>& Enabled() {
        static const std::vector<T*> none;
        const EnabledRegistry* registry = OfRunningEngine();
        return registry ? registry->enabled : none;
    }
    // Records `component` as enabled; its place in the order of enabling, 0 with no engine.
    static std::uint64_t Enable(T* component) {
        EnabledRegistry* registry = OfRunningEngine();
        if (!registry) return 0;
        registry->enabled.push_back(component);
        return registry->nextOrder++;
    }
    static void Disable(T* component) {
        if (EnabledRegistry* registry = OfRunningEngine()) std::erase(registry->enabled, component);
    }
};

} // namespace Engine
