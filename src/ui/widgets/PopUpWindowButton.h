/*
 * Holds one menu entry and a hover flag kept by the pointer events. SetButton fills and shows the
 * button; CheckForAction then runs the entry's action only while the flag is set.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Text.h"
#include "ui/widgets/PopUpButtonInfo.h"

namespace Vextan::PopUpUI {

// One button of the button window; it knows whether the pointer is over it.
class PopUpWindowButton : public Engine::Component, public Engine::PointerHandler {
public:
    Engine::Ref<Engine::Text> labelText;
    PopUpButtonInfo info;
    bool pointerOnObject = false;

    void SetButton(const PopUpButtonInfo& buttonInfo);
    void Hide();
    bool CheckForAction();

    unsigned AcceptedPointerEvents() const override { return Enter | Exit; }
    void OnPointerEnter(const Engine::PointerEvent&) override { pointerOnObject = true; }
    void OnPointerExit(const Engine::PointerEvent&) override { pointerOnObject = false; }

protected:
    // Hiding clears the flag without waiting for an exit event, so an old hover cannot run an
    // action later.
    void OnDisable() override { pointerOnObject = false; }
};

} // namespace Vextan::PopUpUI
