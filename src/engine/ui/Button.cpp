#include "engine/ui/Button.h"

namespace Engine {

void Button::OnPointerClick(const PointerEvent& e) {
    if (e.button == PointerEvent::Left) Press();
}

void Button::Press() {
    if (!IsInteractable()) {
        // Only a button that is there to be pressed refuses; a hidden one hears nothing.
        if (IsActiveAndEnabled()) onPressRefused.Invoke();
        return;
    }
    onClick.Invoke();
}

} // namespace Engine
