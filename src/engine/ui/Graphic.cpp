/*
 * Makes sure a graphic has a rectangle and turns rectangles in widget space into quads in canvas
 * space.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform& Graphic::rectTransform() const {
    auto* r = GetComponent<RectTransform>();
    if (!r) r = gameObject().AddComponent<RectTransform>();
    return *r;
}

void Graphic::Awake() {
    rectTransform();
}

void Graphic::Context::Quad(const Rect& r, Color c, const Texture* texture, float u0, float v0, float u1,
                            float v1) const {
    if (!list || c.a <= 0.0f) return;
    // Transforming the four corners separately keeps rotation, which a transformed x, y, width and
    // height could not hold.
    Vector2 corners[4] = {toCanvas.Apply({r.x, r.y}), toCanvas.Apply({r.x + r.width, r.y}),
                          toCanvas.Apply({r.x + r.width, r.y + r.height}),
                          toCanvas.Apply({r.x, r.y + r.height})};
    list->AddQuad(corners, 0, u0, v0, u1, v1, c, texture, clip);
}

} // namespace Engine
