#pragma once

#include "core/AppSettings.h"
#include "engine/core/SceneRegistry.h"
#include "scenes/ScannerScene.h"

namespace Zentrel::Scenes {

// Every scene of the app, registered by name.
class AppScenes {
public:
    static constexpr const char* MinigameScene = "Minigame-Pilebrick-New";

    // `makeTracker` gives the scanner its image tracker each time the scene is built.
    static void RegisterAll(Engine::SceneRegistry& registry, const Vextan::Framework::AppSettings& settings,
                            ScannerScene::TrackerFactory makeTracker = {});
};

} // namespace Zentrel::Scenes
