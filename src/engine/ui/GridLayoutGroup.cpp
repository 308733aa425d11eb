/*
 * Arranges children in equal cells and reports the size they need. Measuring and placing both get
 * the column count from ColumnsFor, so they agree on the rows for the same width.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void GridLayoutGroup::DescribeLayout(LayoutKey& key) const {
    // A setting that affects the layout must be added here, or changing it alone would not cause a
    // new pass.
    LayoutGroup::DescribeLayout(key);
    key.Add(cellSize.x);
    key.Add(cellSize.y);
    key.Add(spacing.x);
    key.Add(spacing.y);
    key.Add(static_cast<int>(constraint));
    key.Add(constraintCount);
}

int GridLayoutGroup::ColumnsFor(float width) const {
    if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
    float inner = width - padding.horizontal();
    if (cellSize.x + spacing.x <= 0) return 1;
    // n columns need n - 1 gaps, so one spacing is added before dividing: an inner width of 320
    // with cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding from dropping
    // a column that just fits.
    return std::max(1, static_cast<int>(std::floor((inner + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
}

Vector2 GridLayoutGroup::PreferredSize(float width) {
    auto n = static_cast<int>(ActiveChildren().size());
    int cols = ColumnsFor(width);
    // Rounds up: 7 children in 3 columns make 9 / 3 = 3 rows.
    int rows = (n + cols - 1) / cols;
    int shownCols = std::min(cols, std::max(n, 1));
    return {padding.horizontal() + shownCols * cellSize.x + (shownCols - 1) * spacing.x,
            padding.vertical() + rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
}

void GridLayoutGroup::SetLayout(const Rect& rect) {
    auto children = ActiveChildren();
    int cols = ColumnsFor(rect.width);
    auto n = static_cast<int>(children.size());
    int rows = (n + cols - 1) / std::max(cols, 1);
    int usedCols = std::min(cols, n);
    float blockW = usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x;
    float blockH = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    // The alignment's number counts in rows of three: 5 gives column 2 and row 1, so right and
    // middle.
    int col = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
    float freeX = rect.width - padding.horizontal() - blockW,
          freeY = rect.height - padding.vertical() - blockH;
    float x0 = padding.left + (col == 1 ? freeX / 2 : col == 2 ? freeX : 0);
    float y0 = padding.top + (row == 1 ? freeY / 2 : row == 2 ? freeY : 0);
    for (int i = 0; i < n; ++i) {
        int cx = i % cols, cy = i / cols;
        Place(*children[static_cast<std::size_t>(i)], rect, x0 + cx * (cellSize.x + spacing.x),
              y0 + cy * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

} // namespace Engine
