#include "engine/render/MeshRenderer.h"

#include "engine/core/EnabledRegistry.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace Engine {

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    static const std::vector<MeshRenderer*> none;
    const auto* renderers = EnabledRegistry<MeshRenderer>::OfRunningEngine();
    return renderers ? renderers->enabled : none;
}

void MeshRenderer::OnEnable() {
    EnabledRegistry<MeshRenderer>::Enable(this);
}

void MeshRenderer::OnDisable() {
    EnabledRegistry<MeshRenderer>::Disable(this);
}

} // namespace Engine
