#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Affine2D.h"

#include <optional>

namespace Engine {

class RectTransform;

// Base of everything a canvas draws. Its rectangle is the object's `RectTransform` (added
// when missing). `raycastTarget` makes it catch the pointer; `tint` is the colour a button's
// transition multiplies in.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    Color tint = Color::White();

    RectTransform& rectTransform() const;

    // What the canvas hands to `Populate`: where the widget is and how it is faded and clipped.
    struct Context {
        DrawList* list = nullptr;
        Affine2D toCanvas;
        Rect local;
        float alpha = 1;
        std::optional<Rect> clip;
        float pixelScale = 1; // pixels per canvas unit, for crisp glyphs

        // A quad in the widget's own space; uv (u0, v0) top-left to (u1, v1) bottom-right.
        void Quad(const Rect& r, Color c, const Texture* texture = nullptr, float u0 = 0, float v0 = 0,
                  float u1 = 1, float v1 = 1) const;
    };
    virtual void Populate(const Context& context) = 0;
    // Whether a point in the widget's own space hits it.
    virtual bool HitTest(Vector2 local, const Rect& rect) const { return rect.Contains(local); }

    Color EffectiveColor(float alpha) const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * alpha};
    }

protected:
    void Awake() override;
};

} // namespace Engine
