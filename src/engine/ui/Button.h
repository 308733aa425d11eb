#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

// Runs its listeners on a click (press and release of the left button over it) while
// interactable. A non-interactable button still covers what lies below it.
class Button : public Selectable {
public:
    UiEvent<> onClick;

    unsigned AcceptedPointerEvents() const override { return Selectable::AcceptedPointerEvents() | Click; }
    void OnPointerClick(const PointerEvent& e) override;
    // What a script or a test does instead of the pointer; honours `interactable`.
    void Press();
};

} // namespace Engine
