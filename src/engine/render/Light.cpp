#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
// The running engine's lights, in the order they were enabled.
struct Lights {
    std::vector<Light*> enabled;
};

std::vector<Light*>* Registry() {
    Engine* engine = Engine::Instance();
    return engine ? &engine->state().GetOrMake<Lights>().enabled : nullptr;
}
} // namespace

Vector3 Light::direction() const {
    return transform().forward().Normalized();
}

Light* Light::Main() {
    const auto* lights = Registry();
    if (!lights) return nullptr;
    for (Light* l : *lights)
        if (l->IsActiveAndEnabled() && !l->IsMarkedForDestroy()) return l;
    return nullptr;
}

void Light::OnEnable() {
    if (auto* lights = Registry()) lights->push_back(this);
}

void Light::OnDisable() {
    if (auto* lights = Registry()) std::erase(*lights, this);
}

} // namespace Engine
