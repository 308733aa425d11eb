#pragma once

#include "engine/core/Scene.h"

#include <string>

namespace Zentrel::Scenes {

// What a scene whose content has not arrived yet shows: its title, a message saying so and a
// way back to the menu, so the user is never left on an empty screen.
class PendingScene {
public:
    static void Build(Engine::Scene& scene, const std::string& titleKey, const std::string& messageKey);
};

} // namespace Zentrel::Scenes
