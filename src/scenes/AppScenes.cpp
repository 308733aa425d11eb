#include "scenes/AppScenes.h"

#include "engine/core/GameObject.h"
#include "scenes/MainScene.h"
#include "scenes/PendingScene.h"
#include "scenes/StartupScene.h"

namespace Zentrel::Scenes {

void AppScenes::RegisterAll(Engine::SceneRegistry& registry, const Vextan::Framework::AppSettings& settings) {
    registry.Register(StartupScene::Name, [settings](Engine::Scene& s) { StartupScene::Build(s, settings); });
    registry.Register(MainScene::Name, [](Engine::Scene& s) { MainScene::Build(s); });
    // Until the scanner and the minigame arrive, each says so and leads back to the menu.
    registry.Register(ScannerScene,
                      [](Engine::Scene& s) { PendingScene::Build(s, "SCAN", "SCANNER-NOT-READY"); });
    registry.Register(MinigameScene,
                      [](Engine::Scene& s) { PendingScene::Build(s, "MINIGAME", "MINIGAME-NOT-READY"); });
}

} // namespace Zentrel::Scenes
