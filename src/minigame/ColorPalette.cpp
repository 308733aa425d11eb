/*
 * Sets the alpha of all three colours in each palette entry to 1 and leaves the other components
 * alone.
 */
#include "minigame/ColorPalette.h"

namespace Zentrel::Minigame {

void ColorPalette::FixColorAlpha() {
    for (auto& c : colors) {
        c.blockColor.a = 1;
        c.TopColor.a = 1;
        c.BottomColor.a = 1;
    }
}

} // namespace Zentrel::Minigame
