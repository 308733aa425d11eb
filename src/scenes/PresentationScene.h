#pragma once

#include "engine/core/Scene.h"

namespace Zentrel::Scenes {

// "Presentation": the single-screen form of a product's presentation, started as the scene
// loads, with a way back to the main menu.
class PresentationScene {
public:
    static constexpr const char* Name = "Presentation";
    static void Build(Engine::Scene& scene);
};

} // namespace Zentrel::Scenes
