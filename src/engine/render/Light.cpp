/*
 * Keeps the enabled lights in one file-wide list that the enable and disable hooks fill and empty.
 * The renderer's light is the earliest enabled one still active and not being destroyed.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> lights;
    return lights;
}
} // namespace

Vector3 Light::direction() const {
    return transform().forward().Normalized();
}

Light* Light::Main() {
    for (Light* l : Registry())
        if (l->IsActiveAndEnabled() && !l->IsMarkedForDestroy()) return l;
    return nullptr;
}

void Light::OnEnable() {
    Registry().push_back(this);
}

void Light::OnDisable() {
    std::erase(Registry(), this);
}

} // namespace Engine
