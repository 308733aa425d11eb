/*
 * Places children side by side in two passes: the first settles the sizes and their total, the
 * second places them, since the starting x depends on the space left over. Children that are not
 * stretched keep their current size.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void HorizontalLayoutGroup::DescribeLayout(LayoutKey& key) const {
    LayoutGroup::DescribeLayout(key);
    key.Add(spacing);
    key.Add(childControlHeight);
    key.Add(childForceExpandWidth);
}

Vector2 HorizontalLayoutGroup::PreferredSize(float width) {
    auto children = ActiveChildren();
    float w = padding.horizontal(), h = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        Vector2 s = children[i]->size();
        w += s.x + (i ? spacing : 0);
        h = std::max(h, s.y);
    }
    // Stretched children fill the offered width, so the group asks for at least that much.
    if (childForceExpandWidth) w = std::max(w, width);
    return {w, h + padding.vertical()};
}

void HorizontalLayoutGroup::SetLayout(const Rect& rect) {
    auto children = ActiveChildren();
    if (children.empty()) return;
    float innerW = rect.width - padding.horizontal(), innerH = rect.height - padding.vertical();
    float gaps = spacing * static_cast<float>(children.size() - 1);
    std::vector<Vector2> sizes;
    float total = gaps;
    for (auto* c : children) {
        Vector2 s = c->size();
        // With an inner width of 320, three children and a spacing of 10, the gaps take 20 and
        // each child gets 100. Nothing is left over, so horizontal alignment then has no effect.
        if (childForceExpandWidth) s.x = (innerW - gaps) / static_cast<float>(children.size());
        if (childControlHeight) s.y = innerH;
        sizes.push_back(s);
        total += s.x;
    }
    int col = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
    float free = innerW - total;
    float x = padding.left + (col == 1 ? free / 2 : col == 2 ? free : 0);
    for (std::size_t i = 0; i < children.size(); ++i) {
        float y = padding.top + (row == 1 ? (innerH - sizes[i].y) / 2 : row == 2 ? innerH - sizes[i].y : 0);
        Place(*children[i], rect, x, y, sizes[i].x, sizes[i].y);
        x += sizes[i].x + spacing;
    }
}

} // namespace Engine
