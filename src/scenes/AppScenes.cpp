#include "scenes/AppScenes.h"

#include "engine/core/GameObject.h"
#include "scenes/MainScene.h"
#include "scenes/StartupScene.h"

namespace Zentrel::Scenes {

void AppScenes::RegisterAll(Engine::SceneRegistry& registry, const Vextan::Framework::AppSettings& settings,
                            ScannerScene::TrackerFactory makeTracker) {
    registry.Register(StartupScene::Name, [settings](Engine::Scene& s) { StartupScene::Build(s, settings); });
    registry.Register(MainScene::Name, [](Engine::Scene& s) { MainScene::Build(s); });
    registry.Register(ScannerScene::Name,
                      [makeTracker](Engine::Scene& s) { ScannerScene::Build(s, makeTracker); });
    // The minigame gets its content as its subsystem arrives.
    registry.Register(MinigameScene, [](Engine::Scene&) {
        Engine::GameObject::Create(std::string(MinigameScene) + " Root");
    });
}

} // namespace Zentrel::Scenes
