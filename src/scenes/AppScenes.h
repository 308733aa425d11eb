#pragma once

#include "core/AppSettings.h"
#include "engine/core/SceneRegistry.h"

namespace Zentrel::Scenes {

// Every scene of the app, registered by name.
class AppScenes {
public:
    static constexpr const char* ScannerScene = "Augmented Image Scanner";
    static constexpr const char* MinigameScene = "Minigame-Pilebrick-New";

    static void RegisterAll(Engine::SceneRegistry& registry, const Vextan::Framework::AppSettings& settings);
};

} // namespace Zentrel::Scenes
