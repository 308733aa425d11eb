/*
 * Keeps the enabled mesh renderers in one shared registry: enabling adds this one, disabling
 * removes it, and drawing code reads the list.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/EnabledRegistry.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace Engine {

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return EnabledRegistry<MeshRenderer>::Enabled();
}

void MeshRenderer::OnEnable() {
    EnabledRegistry<MeshRenderer>::Enable(this);
}

void MeshRenderer::OnDisable() {
    EnabledRegistry<MeshRenderer>::Disable(this);
}

} // namespace Engine
