/*
 * Tracks enabled lights in a registry and picks the one to render with.
 */
#include "engine/render/Light.h"

#include "engine/core/EnabledRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <vector>

namespace Engine {

Vector3 Light::direction() const {
    return transform().forward().Normalized();
}

Light* Light::Main() {
    // Registry order decides; inactive lights and those marked for destruction are passed over, so
    // a later one can take their place.
    for (Light* l : EnabledRegistry<Light>::Enabled())
        if (l->IsActiveAndEnabled() && !l->IsMarkedForDestroy()) return l;
    return nullptr;
}

void Light::OnEnable() {
    EnabledRegistry<Light>::Enable(this);
}

void Light::OnDisable() {
    EnabledRegistry<Light>::Disable(this);
}

} // namespace Engine
