#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine {

// A sprite (or a plain colour when there is none) in the widget's rectangle.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    SpritePtr sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1; // 0..1, for `Filled`, from the left or the bottom
    bool preserveAspect = false;
    // For `Sliced`: canvas units per sprite pixel of the border.
    float pixelsPerUnitMultiplier = 1;

    Image() = default;
    explicit Image(SpritePtr s, Color c = Color::White()) : sprite(std::move(s)) { color = c; }

    void Populate(const Context& context) override;
    // The drawn rectangle once the aspect is preserved.
    Rect DrawnRect(const Rect& rect) const;
};

} // namespace Engine
