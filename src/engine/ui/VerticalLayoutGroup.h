#pragma once

#include "engine/ui/LayoutGroup.h"

namespace Engine {

// Stacks the children top to bottom. With `childControlWidth` they take the inner width;
// with `childControlHeight` their preferred heights (a text's wrapped height).
class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true;
    bool childControlHeight = false;

    void SetLayout(const Rect& rect) override;
    void DescribeLayout(LayoutKey& key) const override;
    Vector2 PreferredSize(float width) override;
};

} // namespace Engine
