#pragma once

#include "engine/core/Color.h"

#include <vector>

namespace Zentrel::Minigame {

// One palette entry: the start block's colour and the background gradient's two colours.
struct ColorBP {
    Engine::Color blockColor;
    Engine::Color TopColor;
    Engine::Color BottomColor;
};

} // namespace Zentrel::Minigame
