#include "scenes/AppScenes.h"

#include "engine/core/GameObject.h"
#include "scenes/MainScene.h"
#include "scenes/MinigameScene.h"
#include "scenes/PendingScene.h"
#include "scenes/StartupScene.h"

namespace Zentrel::Scenes {

void AppScenes::RegisterAll(Engine::SceneRegistry& registry, const Vextan::Framework::AppSettings& settings) {
    registry.Register(StartupScene::Name, [settings](Engine::Scene& s) { StartupScene::Build(s, settings); });
    registry.Register(MainScene::Name, [](Engine::Scene& s) { MainScene::Build(s); });
    // Until the scanner arrives, it says so and leads back to the menu.
    registry.Register(ScannerScene,
                      [](Engine::Scene& s) { PendingScene::Build(s, "SCAN", "SCANNER-NOT-READY"); });
    registry.Register(Scenes::MinigameScene::Name, [](Engine::Scene& s) { Scenes::MinigameScene::Build(s); });
}

} // namespace Zentrel::Scenes
