#pragma once

#include "engine/ui/LayoutGroup.h"

namespace Engine {

// Lines the children up left to right. With `childControlHeight` they take the inner height;
// with `childForceExpandWidth` they share the inner width equally.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlHeight = true;
    bool childForceExpandWidth = false;

    void SetLayout(const Rect& rect) override;
    void DescribeLayout(LayoutKey& key) const override;
    Vector2 PreferredSize(float width) override;
};

} // namespace Engine
