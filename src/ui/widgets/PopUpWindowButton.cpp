#include "ui/widgets/PopUpWindowButton.h"

#include "engine/core/GameObject.h"

namespace Vextan::PopUpUI {

void PopUpWindowButton::SetButton(const PopUpButtonInfo& buttonInfo) {
    pointerOnObject = false;
    info = buttonInfo;
    if (labelText) labelText->SetText(info.Label);
    gameObject().SetActive(true);
}

void PopUpWindowButton::Hide() { gameObject().SetActive(false); }

bool PopUpWindowButton::CheckForAction() {
    if (!pointerOnObject || !info.Action) return false;
    info.Action();
    return true;
}

} // namespace Vextan::PopUpUI
