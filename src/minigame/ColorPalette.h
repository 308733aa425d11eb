#pragma once

#include "minigame/ColorBP.h"

#include <vector>

namespace Zentrel::Minigame {

class ColorPalette {
public:
    std::vector<ColorBP> colors;

    // Authoring aid: makes every colour opaque. Alpha is 0–1 like every component, so opaque
    // is 1 (255 would be far out of range).
    void FixColorAlpha();
};

} // namespace Zentrel::Minigame
