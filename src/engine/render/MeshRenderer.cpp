/*
 * Lists the enabled mesh renderers: the component hooks add and remove them, and the renderer
 * walks the list for shadows and cameras.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace Engine {

namespace {
std::vector<MeshRenderer*>& Registry() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}
} // namespace

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return Registry();
}

void MeshRenderer::OnEnable() {
    Registry().push_back(this);
}

void MeshRenderer::OnDisable() {
    std::erase(Registry(), this);
}

} // namespace Engine
