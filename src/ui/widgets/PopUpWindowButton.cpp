#include "ui/widgets/PopUpWindowButton.h"

#include "engine/core/GameObject.h"

namespace Vextan::PopUpUI {

void PopUpWindowButton::SetButton(const PopUpButtonInfo& buttonInfo) {
    pointerOnObject = false;
    info = buttonInfo;
    if (labelText) labelText->SetText(info.Label);
    gameObject().SetActive(true);
}

void PopUpWindowButton::Hide() {
    gameObject().SetActive(false);
}

bool PopUpWindowButton::CheckForAction() {
    if (!pointerOnObject || !info.Action) return false;
    // The action may open the window again, which refills `info` while the action runs.
    auto action = info.Action;
    action();
    return true;
}

} // namespace Vextan::PopUpUI
