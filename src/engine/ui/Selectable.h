#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

// Base of widgets the user operates (buttons, text inputs). `interactable` and every canvas
// group above decide whether it reacts; its target graphic is tinted for the state it is in.
class Selectable : public Component, public PointerHandler {
public:
    struct ColorBlock {
        Color normal = Color::White();
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };

    bool interactable = true;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    // Its own switch and the canvas groups above both allow it.
    bool IsInteractable() const;
    bool IsPressed() const { return m_Pressed; }
    bool IsHovered() const { return m_Hovered; }

    unsigned AcceptedPointerEvents() const override { return Enter | Exit | Down | Up; }
    void OnPointerEnter(const PointerEvent&) override { m_Hovered = true; }
    void OnPointerExit(const PointerEvent&) override { m_Hovered = false; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent&) override { m_Pressed = false; }

    // Called by the event system when focus arrives or leaves.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    virtual bool CanTakeFocus() const { return false; }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    bool m_Pressed = false;
    bool m_Hovered = false;
};

} // namespace Engine
