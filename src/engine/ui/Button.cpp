/*
 * Passes left clicks, and direct Press calls, to the onClick listeners while interactable.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::OnPointerClick(const PointerEvent& e) {
    if (e.button == PointerEvent::Left) Press();
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

} // namespace Engine
