/*
 * Hands out a sequence of blended block colours and lets a background gradient follow it. Reset
 * shuffles the working copy of the palette and puts the blend at its start; each BlockColor call
 * moves the blend on and sets new gradient targets, which Update approaches frame by frame. With
 * fewer than two entries Reset does nothing and blocks come out white.
 */
#include "minigame/ColorController.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <random>
#include <utility>

namespace Zentrel::Minigame {

void ColorController::Awake() {
    // A working copy: shuffling never changes the palette itself.
    colors = colorPalette.colors;
    if (!random) {
        // The generator sits behind a pointer because a lambda's captures are const when it is
        // called, while drawing a number changes the generator.
        random = [engine = std::make_shared<std::mt19937>(std::random_device{}())](int k) {
            return std::uniform_int_distribution<int>(0, k - 1)(*engine);
        };
    }
}

void ColorController::Reset() {
    if (colors.size() < 2) return; // refused when the settings load; never blend past the end
    // Every entry leaves its place: a single cycle through all of them.
    for (int k = static_cast<int>(colors.size()) - 1; k >= 1; --k)
        std::swap(colors[static_cast<std::size_t>(random(k))], colors[static_cast<std::size_t>(k)]);
    // One step before zero, since BlockColor adds delta first: the first block gets exactly the
    // colour of entry 0.
    time = -delta;
    blockIndexFrom = 0;
    blockIndexTo = 1;
    bgIndexFrom = 0;
    bgIndexTo = 1;
    bgTopColor = colors[0].TopColor;
    bgBottomColor = colors[0].BottomColor;
    topBGTo = bgTopColor;
    bottomBGTo = bgBottomColor;
}

Engine::Color ColorController::BlockColor() {
    if (colors.size() < 2) return Engine::Color::White();
    const int n = static_cast<int>(colors.size());
    time += delta;
    // With delta 0.25 a pair is blended at 0, 0.25, 0.5, 0.75 and 1; the next call starts the
    // following pair at 0. Indices wrap, so three entries run 0 to 1, 1 to 2, 2 to 0.
    if (time > 1) {
        time = 0;
        blockIndexFrom = (blockIndexFrom + 1) % n;
        bgIndexFrom = (bgIndexFrom + 1) % n;
        blockIndexTo = (blockIndexFrom + 1) % n;
        bgIndexTo = (bgIndexFrom + 1) % n;
    }
    auto at = [&](int i) -> const ColorBP& { return colors[static_cast<std::size_t>(i)]; };
    // Only the targets change here, so the visible background does not jump with each block.
    topBGTo = Engine::Color::Lerp(at(bgIndexFrom).TopColor, at(bgIndexTo).TopColor, time);
    bottomBGTo = Engine::Color::Lerp(at(bgIndexFrom).BottomColor, at(bgIndexTo).BottomColor, time);
    return Engine::Color::Lerp(at(blockIndexFrom).blockColor, at(blockIndexTo).blockColor, time);
}

void ColorController::Update() {
    float f = std::min(1.0f, Engine::Time::deltaTime() * bgTransitionSpeed);
    bgTopColor = Engine::Color::Lerp(bgTopColor, topBGTo, f);
    bgBottomColor = Engine::Color::Lerp(bgBottomColor, bottomBGTo, f);
    if (backgroundMat) {
        backgroundMat->SetColor("_TopColor", bgTopColor);
        backgroundMat->SetColor("_BottomColor", bgBottomColor);
    }
}

} // namespace Zentrel::Minigame
