#pragma once

#include "engine/core/Component.h"

namespace Engine {

// What a child tells its layout group: a preferred size (negative: none), or to be left out
// (a background behind the laid-out children).
class LayoutElement : public Component {
public:
    LayoutElement() = default;
    explicit LayoutElement(float height, float width = -1) : preferredWidth(width), preferredHeight(height) {}

    bool ignoreLayout = false;
    float preferredWidth = -1;
    float preferredHeight = -1;
};

} // namespace Engine
