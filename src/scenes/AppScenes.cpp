#include "scenes/AppScenes.h"

#include "engine/core/GameObject.h"
#include "scenes/MainScene.h"
#include "scenes/StartupScene.h"

namespace Zentrel::Scenes {

void AppScenes::RegisterAll(Engine::SceneRegistry& registry, const Vextan::Framework::AppSettings& settings) {
    registry.Register(StartupScene::Name, [settings](Engine::Scene& s) { StartupScene::Build(s, settings); });
    registry.Register(MainScene::Name, [](Engine::Scene& s) { MainScene::Build(s); });
    // The scanner and the minigame get their content as their subsystems arrive.
    for (const char* name : {ScannerScene, MinigameScene})
        registry.Register(
            name, [name](Engine::Scene&) { Engine::GameObject::Create(std::string(name) + " Root"); });
}

} // namespace Zentrel::Scenes
