#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace Engine {

class RectTransform;

// Keeps its rectangle at `aspectRatio` (width ÷ height), run by the canvas before layout.
class AspectRatioFitter : public Component {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

    AspectRatioFitter() = default;
    AspectRatioFitter(AspectMode mode, float ratio) : aspectMode(mode), aspectRatio(ratio) {}

    void Fit(RectTransform& self, Vector2 parentSize) const;
};

} // namespace Engine
