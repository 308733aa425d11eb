#pragma once

#include "core/AppSettings.h"
#include "engine/core/Scene.h"

namespace Zentrel::Scenes {

// The first scene: the app-wide objects that survive every scene change, and the start-up
// component that moves on to the main menu.
class StartupScene {
public:
    static constexpr const char* Name = "Startup";
    static void Build(Engine::Scene& scene, const Vextan::Framework::AppSettings& settings);
};

} // namespace Zentrel::Scenes
