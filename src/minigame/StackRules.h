#pragma once

namespace Zentrel::Minigame {

// The arithmetic of the stacking game, apart from any scene object, so each rule can be checked
// on its own.
class StackRules {
public:
    enum class Placement { Perfect, Cut, Miss };

    // `d` is the offset along the moving axis; sizes are the two blocks' world sizes along it.
    // An offset of exactly the half sum still overlaps (a kept part of no width); exactly
    // `perfectDist` is a cut.
    static Placement Classify(float d, float currentSize, float baseSize, float perfectDist);

    struct Cut {
        float overhang = 0;
        int side = 1; // −1 when the block stopped on the negative side of the base
        float keptCentre = 0;
        float keptSize = 0;
        float leftoverCentre = 0;
        float leftoverSize = 0;
    };
    // `a` the base's coordinate on the moving axis, `e` its world size along it, `b` the
    // moving block's coordinate.
    static Cut CutAt(float a, float e, float b);

    struct Speed {
        float defaultBlockSpeed = 3;
        float maxBlockSpeed = 6;
        float blockSpeedDelta = 0.25f;
        int blockSpeedIncreaseScore = 5;
        int blockSpeedResetScore = 20;
    };
    // The speed of the block spawned when the score is `score`. Intervals must be positive.
    static float NextSpeed(float current, int score, const Speed& s);

    // Whether reaching `newScore` earns one unit of cash; a frequency of 0 never does.
    static bool EarnsCash(int newScore, int cashUpdateFrequency);

    // The game-over zoom target (orthographic size).
    static float ZoomTarget(int score, float zoomOutFactor, float minZoomValue, float maxZoomValue);

    // Half of the block's shuttle range: it turns at ±c around the start block.
    static float HalfRange(float startBaseWorldSize, float blockLocalSize) {
        return 0.85f * startBaseWorldSize + 0.5f * blockLocalSize;
    }
};

} // namespace Zentrel::Minigame
