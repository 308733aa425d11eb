/*
 * Sizes and places child rectangles in a square grid. Start checks the settings and launches a
 * coroutine, which waits briefly and then calls Arrange; Arrange derives the cell size from the
 * container's width, positions the children row by row and finally sets the height.
 */
#include "minigame/kit/CustomGridLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace TreskCasualGameKit {

// With width 330, 3 columns, padding 10 and spacing 5, the gaps take 30 and each cell is 100 wide.
float CustomGridLayout::CellSize(float width, int coloumns, float padding, float spacing) {
    return (width - (2 * padding + spacing * static_cast<float>(coloumns - 1))) /
           static_cast<float>(coloumns);
}

float CustomGridLayout::ContainerHeight(int childCount, int coloumns, float padding, float spacing,
                                        float cell) {
    // Rounds up, so a part-filled row counts: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (childCount + coloumns - 1) / coloumns;
    // Without this case an empty grid would subtract one spacing from the height.
    if (rows == 0) return 2 * padding;
    return 2 * padding + spacing * static_cast<float>(rows - 1) + cell * static_cast<float>(rows);
}

void CustomGridLayout::Start() {
    container = GetComponent<Engine::RectTransform>();
    if (coloumns <= 0) {
        Engine::Log::Error("Number of coloums in zero or invalid");
        return;
    }
    if (spacing < 0 || padding < 0) {
        Engine::Log::Error("Invalid spacing/padding");
        return;
    }
    StartCoroutine(LayoutTask());
}

Engine::Task CustomGridLayout::LayoutTask() {
    co_await Engine::Seconds(0.1f); // the cells are made on the same first frame
    Arrange();
}

void CustomGridLayout::Arrange() {
    // Arrange is public and may run before Start has set the container or after Start rejected the
    // settings, so it checks them itself.
    if (!container || coloumns <= 0 || spacing < 0 || padding < 0) return;
    const float w = CellSize(container->size().x, coloumns, padding, spacing);
    int row = 0, column = 0, count = 0;
    for (auto& child : gameObject().children()) {
        auto* rect = child->GetComponent<Engine::RectTransform>();
        // A child without a RectTransform takes no cell and does not count towards the height.
        if (!rect) continue;
        ++count;
        // Anchoring to the top-left makes x grow rightwards and y fall below zero: with cells of
        // 100, row 1, column 1 lies at (115, -115).
        rect->anchorMin = {0, 1};
        rect->anchorMax = {0, 1};
        rect->pivot = {0, 1};
        rect->sizeDelta = {w, w};
        rect->anchoredPosition = {padding + (w + spacing) * static_cast<float>(column),
                                  -(padding + (w + spacing) * static_cast<float>(row))};
        if ((column + 1) % coloumns == 0) {
            ++row;
            column = 0;
        } else {
            ++column;
        }
    }
    container->SetSizeWithCurrentAnchors(true, ContainerHeight(count, coloumns, padding, spacing, w));
}

} // namespace TreskCasualGameKit
