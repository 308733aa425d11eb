#pragma once

#include "engine/core/Scene.h"
#include "engine/core/SceneRegistry.h"

namespace Zentrel::Scenes {

// A development screen with one of every widget, to look at rendering, layout and both
// languages. Reached only with `--scene Gallery`; nothing in the app leads to it.
class GalleryScene {
public:
    static constexpr const char* Name = "Gallery";
    static void Build(Engine::Scene& scene);
    static void Register(Engine::SceneRegistry& registry);
};

} // namespace Zentrel::Scenes
