#pragma once

#include "engine/core/Scene.h"

namespace Zentrel::Scenes {

// "Main-New": the main menu, the login panel and the other panels of the menu, one portrait
// column each, every text a dictionary key that translates itself.
class MainScene {
public:
    static constexpr const char* Name = "Main-New";
    static void Build(Engine::Scene& scene);
};

} // namespace Zentrel::Scenes
