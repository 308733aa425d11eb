/*
 * Stacks the active children in a column. PreferredSize adds up the space they need, and SetLayout
 * measures them again and places them in a given rectangle. Both count padding, spacing and child
 * heights, so a change to one usually needs the same change in the other.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

// A new field that affects the layout belongs in this key as well.
void VerticalLayoutGroup::DescribeLayout(LayoutKey& key) const {
    LayoutGroup::DescribeLayout(key);
    key.Add(spacing);
    key.Add(childControlWidth);
    key.Add(childControlHeight);
}

Vector2 VerticalLayoutGroup::PreferredSize(float width) {
    float inner = width - padding.horizontal();
    float h = padding.vertical(), w = 0;
    auto children = ActiveChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Vector2 p = PreferredSizeOf(*children[i], childControlWidth ? inner : 0);
        // Spacing goes between children: three of height 50 with spacing 12 and vertical padding
        // 20 need 194.
        h += (childControlHeight ? p.y : children[i]->size().y) + (i ? spacing : 0);
        w = std::max(w, childControlWidth ? inner : p.x);
    }
    return {w + padding.horizontal(), h};
}

void VerticalLayoutGroup::SetLayout(const Rect& rect) {
    float inner = rect.width - padding.horizontal();
    auto children = ActiveChildren();
    std::vector<Vector2> sizes;
    float total = 0;
    for (auto* c : children) {
        float w = childControlWidth ? inner : c->size().x;
        float h = childControlHeight ? PreferredSizeOf(*c, w).y : c->size().y;
        sizes.push_back({w, h});
        total += h;
    }
    // The empty case is split off because size() - 1 is unsigned and would wrap to a huge number.
    total += spacing * static_cast<float>(children.empty() ? 0 : children.size() - 1);
    // Reads the alignment as a cell of a 3 × 3 grid: value 5 is column 2, row 1, so right and
    // middle.
    int col = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
    // Negative when the children are too tall; a middle alignment then overflows equally at both
    // ends.
    float free = rect.height - padding.vertical() - total;
    float y = padding.top + (row == 1 ? free / 2 : row == 2 ? free : 0);
    for (std::size_t i = 0; i < children.size(); ++i) {
        float x = padding.left + (col == 1 ? (inner - sizes[i].x) / 2 : col == 2 ? inner - sizes[i].x : 0);
        Place(*children[i], rect, x, y, sizes[i].x, sizes[i].y);
        y += sizes[i].y + spacing;
    }
}

} // namespace Engine
