/*
 * Turns anchors, pivot, offsets and the object's Transform into a rectangle and a matrix to canvas
 * space. The getters go through ResolveWorld, which climbs to the root canvas, or to the topmost
 * rectangle when there is none, then applies Resolve once per level on the way back down. Nothing
 * is cached, so a getter costs a walk up the tree and sees field changes at once. The setters work
 * backwards from the wanted edges, size or point to anchoredPosition and sizeDelta.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace Engine {

void RectTransform::SetInsets(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // With full-stretch anchors the size delta is what the parent loses. Left 10, right 20 and
    // pivot 0.5 give a delta of -30 and a position of 10 - 15 = -5; in a parent 100 wide that is a
    // width of 70 starting at 10.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {left + sizeDelta.x * pivot.x, bottom + sizeDelta.y * pivot.y};
}

void RectTransform::SetAnchored(Vector2 point, Vector2 size, Vector2 position) {
    anchorMin = anchorMax = pivot = point;
    sizeDelta = size;
    anchoredPosition = position;
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // The opposite corner must be read before sizeDelta changes, because it is computed from
    // sizeDelta and has to stay where it is.
    Vector2 max = offsetMax();
    sizeDelta = {max.x - v.x, max.y - v.y};
    anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 min = offsetMin();
    sizeDelta = {v.x - min.x, v.y - min.y};
    anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetSizeWithCurrentAnchors(bool vertical, float size) {
    // The part of the size that the anchors supply is subtracted, so sizeDelta holds the rest.
    // Without a parent rectangle that part is zero and sizeDelta becomes the whole size.
    RectTransform* parent = parentRect();
    Vector2 parentSize = parent ? parent->size() : Vector2{};
    if (vertical)
        sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parentSize.y;
    else
        sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parentSize.x;
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    // The loop does not stop at the first canvas, so with nested canvases the outermost one wins.
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

void RectTransform::Resolve(const Affine2D& parentToCanvas, const Rect& parent, Affine2D& toCanvas,
                            Rect& local) const {
    Vector2 boxMin{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    Vector2 boxMax{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    Vector2 sz{boxMax.x - boxMin.x + sizeDelta.x, boxMax.y - boxMin.y + sizeDelta.y};
    const Transform& t = transform();
    Vector2 pivotPos{boxMin.x + (boxMax.x - boxMin.x) * pivot.x + anchoredPosition.x + t.localPosition.x,
                     boxMin.y + (boxMax.y - boxMin.y) * pivot.y + anchoredPosition.y + t.localPosition.y};
    Vector3 right = t.localRotation * Vector3::Right();
    Vector3 up = t.localRotation * Vector3::Up();
    Affine2D own{right.x * t.localScale.x,
                 right.y * t.localScale.x,
                 up.x * t.localScale.y,
                 up.y * t.localScale.y,
                 pivotPos.x,
                 pivotPos.y};
    toCanvas = parentToCanvas * own;
    // The pivot is the origin of local space, which is why rotation and scale turn about it. A
    // size of 100 by 40 with a centred pivot gives (-50, -20, 100, 40).
    local = {-pivot.x * sz.x, -pivot.y * sz.y, sz.x, sz.y};
}

void RectTransform::ResolveWorld(Affine2D& toCanvas, Rect& local) const {
    RectTransform* parent = parentRect();
    // A canvas with no canvas above it supplies its own frame and ignores its anchors. A nested
    // canvas falls through and resolves like any other rectangle.
    if (auto* canvas = GetComponent<Canvas>(); canvas && (!parent || !parent->rootCanvas())) {
        canvas->RootFrame(toCanvas, local);
        return;
    }
    if (!parent) {
        // Outside any canvas the topmost rectangle resolves against an empty parent, so its size
        // is just sizeDelta.
        Resolve({}, {0, 0, 0, 0}, toCanvas, local);
        return;
    }
    Affine2D parentToCanvas;
    Rect parentLocal;
    parent->ResolveWorld(parentToCanvas, parentLocal);
    Resolve(parentToCanvas, parentLocal, toCanvas, local);
}

Rect RectTransform::rect() const {
    Affine2D m;
    Rect r;
    ResolveWorld(m, r);
    return r;
}

Affine2D RectTransform::localToCanvas() const {
    Affine2D m;
    Rect r;
    ResolveWorld(m, r);
    return m;
}

Rect RectTransform::canvasRect() const {
    Affine2D m;
    Rect r;
    ResolveWorld(m, r);
    // All four corners are needed: under rotation or negative scale any of them can be the extreme
    // one.
    Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}),
                    m.Apply({r.x + r.width, r.y + r.height}), m.Apply({r.x, r.y + r.height})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p)
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::canvasCenter() const {
    Rect r = canvasRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

void RectTransform::SetCanvasPosition(Vector2 point) {
    Affine2D m = localToCanvas();
    Vector2 current = m.Apply({0, 0});
    RectTransform* parent = parentRect();
    Affine2D parentInv;
    Affine2D parentM = parent ? parent->localToCanvas() : Affine2D{};
    // A parent flattened to zero scale has no inverse, so the position is left as it was.
    if (!parentM.Invert(parentInv)) return;
    // Both points are taken into the parent's space and their difference is added, so anchors and
    // the Transform's own offset cancel out. Under a parent scaled by 2, a move of 10 canvas units
    // adds 5.
    Vector2 a = parentInv.Apply(current), b = parentInv.Apply(point);
    anchoredPosition += Vector2{b.x - a.x, b.y - a.y};
}

} // namespace Engine
