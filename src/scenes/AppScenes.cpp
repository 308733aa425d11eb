/*
 * Gives the registry one build function per scene name; a scene is built when its function is
 * called, not here. The functions capture settings and tracker factory by copy, so they outlive
 * the arguments.
 */
#include "scenes/AppScenes.h"

#include "engine/core/GameObject.h"
#include "scenes/MainScene.h"
#include "scenes/MinigameScene.h"
#include "scenes/PresentationScene.h"
#include "scenes/StartupScene.h"

namespace Zentrel::Scenes {

void AppScenes::RegisterAll(Engine::SceneRegistry& registry, const Vextan::Framework::AppSettings& settings,
                            ScannerScene::TrackerFactory makeTracker) {
    registry.Register(StartupScene::Name, [settings](Engine::Scene& s) { StartupScene::Build(s, settings); });
    registry.Register(MainScene::Name, [](Engine::Scene& s) { MainScene::Build(s); });
    registry.Register(ScannerScene::Name,
                      [makeTracker](Engine::Scene& s) { ScannerScene::Build(s, makeTracker); });
    // The tracker is derived once, during registration, and captured. AppScenes also has a string
    // constant called MinigameScene, but before "::" the name means the scene class.
    registry.Register(Scenes::MinigameScene::Name,
                      [arTracker = MinigameScene::ProductMarkerTracker(makeTracker)](Engine::Scene& s) {
                          Scenes::MinigameScene::Build(s, arTracker);
                      });
    registry.Register(PresentationScene::Name, [](Engine::Scene& s) { PresentationScene::Build(s); });
}

} // namespace Zentrel::Scenes
