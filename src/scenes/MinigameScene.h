#pragma once

#include "engine/core/Scene.h"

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
    static void Build(Engine::Scene& scene);
    static void Build(Engine::Scene& scene, const Minigame::MinigameSettings& settings);
};

} // namespace Zentrel::Scenes
