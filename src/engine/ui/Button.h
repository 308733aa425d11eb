#pragma once

#include "engine/core/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

// Runs its listeners on a click (press and release of the left button over it) while
// interactable. A non-interactable button still covers what lies below it.
class Button : public Selectable {
public:
    UiEvent<> onClick;
    // A press (a click, a shortcut, Press()) that arrived while it was not interactable: a form
    // can show the user what still keeps it from being sent.
    UiEvent<> onPressRefused;
    // A key that presses it on a keyboard (Enter for a form's submit, Escape for its way back),
    // while it is shown, interactable and not covered by anything.
    Key shortcut = Key::None;

    unsigned AcceptedPointerEvents() const override { return Selectable::AcceptedPointerEvents() | Click; }
    void OnPointerClick(const PointerEvent& e) override;
    // What a script or a test does instead of the pointer; honours `interactable`.
    void Press();
};

} // namespace Engine
