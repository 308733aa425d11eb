#pragma once

#include "engine/core/Scene.h"
#include "minigame/GameMode.h"

namespace Zentrel::Minigame {
struct MinigameSettings;
}

namespace Zentrel::Scenes {

// "Minigame-Pilebrick-New": the block-stacking game in its normal mode, with its screens,
// sounds, skins shop and the bridge back to the app.
class MinigameScene {
public:
    static constexpr const char* Name = "Minigame-Pilebrick-New";

    // The tuning comes from the settings asset; a broken asset is reported and the built-in
    // values are used, so the game still opens.
    // `arTracker` gives the AR mode its camera; without one only the normal mode is offered.
    static void Build(Engine::Scene& scene, Minigame::GameMode::TrackerFactory arTracker = {});
    static void Build(Engine::Scene& scene, const Minigame::MinigameSettings& settings,
                      Minigame::GameMode::TrackerFactory arTracker = {});

    // The AR mode's surfaces are the products' printed markers: the scanner's tracker, its
    // library holding every cached marker picture at its printed width.
    static Minigame::GameMode::TrackerFactory
    ProductMarkerTracker(std::function<Engine::ImageTracker*(Engine::GameObject& host)> makeTracker);
};

} // namespace Zentrel::Scenes
