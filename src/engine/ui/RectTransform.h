#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Affine2D.h"

namespace Engine {

class Canvas;

// The layout rectangle of a widget, relative to its parent's rectangle. The anchors pick a
// box inside the parent (0..1 per axis); the pivot (0..1 within this rectangle) is placed at
// the anchor box's pivot point plus `anchoredPosition`; the size is the anchor box's size plus
// `sizeDelta`. Units are canvas units, y up, origin at the canvas's bottom-left. The object's
// `Transform` adds to this: local x/y move the rectangle, local scale and z rotation turn and
// scale it about its pivot.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};

    // Fills the parent, inset from its edges by the given amounts.
    void SetInsets(float left, float bottom, float right, float top);
    void StretchToParent() { SetInsets(0, 0, 0, 0); }
    void SetAnchors(Vector2 min, Vector2 max) { anchorMin = min, anchorMax = max; }
    // Fixed-size rectangle anchored at one point of the parent (anchor = pivot = `point`).
    void SetAnchored(Vector2 point, Vector2 size, Vector2 position = {});
    // Distances of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    void SetSizeWithCurrentAnchors(bool vertical, float size);

    // This rectangle in its own space (the pivot at the origin).
    Rect rect() const;
    Vector2 size() const {
        Rect r = rect();
        return {r.width, r.height};
    }
    // Own space to canvas space; the root canvas's rectangle starts at (0, 0).
    Affine2D localToCanvas() const;
    // Axis-aligned bounds in canvas units.
    Rect canvasRect() const;
    Vector2 canvasCenter() const;
    // Moves the rectangle so that its pivot lands on a canvas point.
    void SetCanvasPosition(Vector2 point);

    // The canvas at the root of this widget's tree, or null outside any canvas.
    Canvas* rootCanvas() const;
    RectTransform* parentRect() const;

    // One resolution step: this rectangle from its parent's (used by the layout walk).
    void Resolve(const Affine2D& parentToCanvas, const Rect& parentRect, Affine2D& toCanvas,
                 Rect& local) const;
    // Size that the anchors give inside a parent of the given size.
    Vector2 SizeIn(Vector2 parentSize) const {
        return {(anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x,
                (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y};
    }

private:
    void ResolveWorld(Affine2D& toCanvas, Rect& local) const;
};

} // namespace Engine
