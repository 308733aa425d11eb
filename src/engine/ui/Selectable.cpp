/*
 * Keeps pressed and hovered flags from pointer events and turns them into the target graphic's
 * tint in LateUpdate. Awake falls back to a graphic on the same object when none is assigned.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::Effective(gameObject()).interactable;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEvent& e) {
    if (e.button == PointerEvent::Left && IsInteractable()) m_Pressed = true;
}

void Selectable::OnDisable() {
    // Clearing the flags keeps the widget from looking held or hovered when it is enabled again.
    m_Pressed = m_Hovered = false;
    if (targetGraphic) targetGraphic->tint = colors.normal;
}

void Selectable::LateUpdate() {
    if (!targetGraphic) return;
    // The order is the priority: disabled beats pressed, and pressed beats hovered.
    if (!IsInteractable())
        targetGraphic->tint = colors.disabled;
    else if (m_Pressed)
        targetGraphic->tint = colors.pressed;
    else if (m_Hovered)
        targetGraphic->tint = colors.highlighted;
    else
        targetGraphic->tint = colors.normal;
}

} // namespace Engine
