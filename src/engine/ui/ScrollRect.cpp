/*
 * Moves the content by writing its anchoredPosition, which runs from 0 to range.y vertically and
 * from -range.x to 0 horizontally. A requested normalised position is applied at once and also
 * kept in m_Pending, so that AfterLayout can apply it again to the final sizes. A drag or wheel
 * step discards that request, and each path ends in Clamp.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace Engine {

Vector2 ScrollRect::Range() const {
    if (!content) return {};
    const RectTransform* view = viewport ? viewport.Get() : GetComponent<RectTransform>();
    if (!view) return {};
    Vector2 c = content->size(), v = view->size();
    // Content smaller than the view gives a range of 0, which also keeps the bounds in Clamp in
    // order.
    return {std::max(0.0f, c.x - v.x), std::max(0.0f, c.y - v.y)};
}

Vector2 ScrollRect::normalizedPosition() const {
    // A waiting request is reported as the position, so a caller reads back what it set.
    if (m_Pending) return *m_Pending;
    if (!content) return {0, 1};
    Vector2 range = Range();
    // The content's offset from its resting place: right is negative x, down is positive y.
    float x = range.x > 0 ? std::clamp(-content->anchoredPosition.x / range.x, 0.0f, 1.0f) : 0;
    float y = range.y > 0 ? std::clamp(1 - content->anchoredPosition.y / range.y, 0.0f, 1.0f) : 1;
    return {x, y};
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    m_Pending = Vector2{std::clamp(value.x, 0.0f, 1.0f), std::clamp(value.y, 0.0f, 1.0f)};
    AfterLayout();
    // Keep it until the next layout, which may give the content another size.
    m_Pending = Vector2{std::clamp(value.x, 0.0f, 1.0f), std::clamp(value.y, 0.0f, 1.0f)};
}

void ScrollRect::AfterLayout() {
    if (!content) return;
    Vector2 range = Range();
    if (m_Pending) {
        if (horizontal || m_Pending->x != 0) content->anchoredPosition.x = -m_Pending->x * range.x;
        // With content 500 high in a view of 200 the range is 300: position 1 gives y = 0,
        // position 0 gives y = 300.
        content->anchoredPosition.y = (1 - m_Pending->y) * range.y;
        m_Pending.reset();
    }
    Clamp();
}

void ScrollRect::Clamp() {
    Vector2 range = Range();
    content->anchoredPosition.y = std::clamp(content->anchoredPosition.y, 0.0f, range.y);
    content->anchoredPosition.x = std::clamp(content->anchoredPosition.x, -range.x, 0.0f);
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    if (!content) return;
    m_Pending.reset();
    float s = e.canvasScale > 0 ? e.canvasScale : 1;
    if (vertical) content->anchoredPosition.y += e.delta.y / s;
    if (horizontal) content->anchoredPosition.x += e.delta.x / s;
    Clamp();
}

void ScrollRect::OnScroll(const PointerEvent& e) {
    if (!content) return;
    m_Pending.reset();
    // The wheel scrolls sideways only when vertical scrolling is off.
    if (vertical)
        content->anchoredPosition.y -= e.scrollDelta * scrollSensitivity;
    else if (horizontal)
        content->anchoredPosition.x += e.scrollDelta * scrollSensitivity;
    Clamp();
}

} // namespace Engine
