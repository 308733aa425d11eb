/*
 * Works only on its arguments, with no stored state: it judges a drop, splits the block, and
 * derives speed, cash and zoom from the score.
 */
#include "minigame/StackRules.h"

#include <algorithm>

namespace Zentrel::Minigame {

StackRules::Placement StackRules::Classify(float d, float currentSize, float baseSize, float perfectDist) {
    // `d` must be a distance, not a signed offset: a negative value would always fall below a
    // positive `perfectDist`.
    if (d > 0.5f * currentSize + 0.5f * baseSize) return Placement::Miss;
    return d < perfectDist ? Placement::Perfect : Placement::Cut;
}

StackRules::Cut StackRules::CutAt(float a, float e, float b) {
    Cut c;
    c.overhang = b < a ? a - b : b - a;
    c.side = b < a ? -1 : 1;
    const float s = static_cast<float>(c.side);
    // With a = 0, e = 4 and b = 1 the overhang is 1: the kept part is 3 wide at 0.5, the leftover
    // 1 wide at 2.5.
    c.keptCentre = a + s * e / 2 - s * (e - c.overhang) / 2;
    c.keptSize = std::max(0.0f, e - c.overhang);
    c.leftoverCentre = a + s * e / 2 + s * c.overhang / 2;
    c.leftoverSize = c.overhang;
    return c;
}

float StackRules::NextSpeed(float current, int score, const Speed& s) {
    // The reset is tested first: at score 20 both default intervals match, and the speed returns
    // to 3.
    if (s.blockSpeedResetScore > 0 && score % s.blockSpeedResetScore == 0) return s.defaultBlockSpeed;
    if (s.blockSpeedIncreaseScore > 0 && score % s.blockSpeedIncreaseScore == 0)
        return std::min(current + s.blockSpeedDelta, s.maxBlockSpeed);
    return current;
}

bool StackRules::EarnsCash(int newScore, int cashUpdateFrequency) {
    return cashUpdateFrequency != 0 && newScore % cashUpdateFrequency == 0;
}

float StackRules::ZoomTarget(int score, float zoomOutFactor, float minZoomValue, float maxZoomValue) {
    // std::clamp requires low not above high, so the upper bound is raised to `minZoomValue` if
    // needed.
    return std::clamp(zoomOutFactor * static_cast<float>(score), minZoomValue,
                      std::max(minZoomValue, maxZoomValue));
}

} // namespace Zentrel::Minigame
