/*
 * Derives a grid's cell size from its container's width. Enabling starts a coroutine that waits
 * for the end of the frame, when layout has had its chance to set that width.
 */
#include "ui/widgets/DynamicGridFitter.h"

#include <algorithm>

namespace Zentrel::Framework::UI {

void DynamicGridFitter::Awake() {
    container = GetComponent<Engine::RectTransform>();
    gridLayoutGroup = GetComponent<Engine::GridLayoutGroup>();
}

void DynamicGridFitter::OnEnable() {
    StartCoroutine(FitAtEndOfFrame());
}

Engine::Task DynamicGridFitter::FitAtEndOfFrame() {
    co_await Engine::EndOfFrame{};
    Fit();
}

void DynamicGridFitter::Fit() {
    if (!container || !gridLayoutGroup || noOfColumns <= 0) return;
    auto& grid = *gridLayoutGroup;
    // Width 1000, padding 20 + 20, spacing 20 and two columns give (1000 - 60) / 2 = 470.
    float w = (container->size().x - (grid.padding.left + grid.padding.right +
                                      grid.spacing.x * static_cast<float>(noOfColumns - 1))) /
              static_cast<float>(noOfColumns);
    grid.cellSize = {w, w * aspectRatio};
}

} // namespace Zentrel::Framework::UI
