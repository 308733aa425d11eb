#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/LayoutKey.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Engine {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Places the active children of its object inside its rectangle; the canvas runs it each
// frame before anything is drawn or hit.
class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void SetLayout(const Rect& rect) = 0;
    // Feeds every field the layout reads to the canvas's record of its last layout.
    virtual void DescribeLayout(LayoutKey& key) const;
    // Size the children need along both axes, for a given width of this rectangle.
    virtual Vector2 PreferredSize(float width) = 0;

    // A child's preferred size: its own group's, its text's, or its current size.
    static Vector2 PreferredSizeOf(RectTransform& child, float width);

protected:
    std::vector<RectTransform*> ActiveChildren() const;
    // Puts a child's rectangle at (x, y) from this rectangle's top-left, y downwards.
    static void Place(RectTransform& child, const Rect& parent, float x, float y, float w, float h);
};

} // namespace Engine
