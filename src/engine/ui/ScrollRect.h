#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

#include <optional>

namespace Engine {

// Scrolls `content` inside `viewport` (its own rectangle when not set) by dragging and by the
// wheel. The content hangs from the viewport's top-left; normalised position 1 shows its top,
// 0 its bottom (x: 0 left, 1 right). Positions asked for before the content has its final
// size are applied after the canvas's layout.
class ScrollRect : public Component, public PointerHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool vertical = true;
    bool horizontal = false;
    float scrollSensitivity = 60; // canvas units per wheel notch

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value) {
        SetNormalizedPosition({normalizedPosition().x, value});
    }

    unsigned AcceptedPointerEvents() const override { return BeginDrag | Drag | EndDrag | Scroll; }
    void OnDrag(const PointerEvent& e) override;
    void OnScroll(const PointerEvent& e) override;

    // Run by the canvas once the content is laid out.
    void AfterLayout();
    bool HasPendingPosition() const { return m_Pending.has_value(); }

private:
    Vector2 Range() const;
    void Clamp();
    std::optional<Vector2> m_Pending;
};

} // namespace Engine
