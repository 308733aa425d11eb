#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace Engine {

namespace {
// The running engine's renderers: each engine draws only what it holds.
struct MeshRenderers {
    std::vector<MeshRenderer*> enabled;
};

std::vector<MeshRenderer*>* Registry() {
    Engine* engine = Engine::Instance();
    return engine ? &engine->state().GetOrMake<MeshRenderers>().enabled : nullptr;
}
} // namespace

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    static const std::vector<MeshRenderer*> none;
    const auto* enabled = Registry();
    return enabled ? *enabled : none;
}

void MeshRenderer::OnEnable() {
    if (auto* enabled = Registry()) enabled->push_back(this);
}

void MeshRenderer::OnDisable() {
    if (auto* enabled = Registry()) std::erase(*enabled, this);
}

} // namespace Engine
