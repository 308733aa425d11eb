/*
 * Shows a small window of action buttons at a given screen position. ShowWindow fills the buttons,
 * places the window and only then makes it visible, so it never appears with old content or in the
 * old place. Update waits for the mouse release, lets CheckForAction run at most one button's
 * action, and hides the window.
 */
#include "ui/widgets/PupUpWindowManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Vextan::PopUpUI {

void PupUpWindowManager::Awake() {
    if (!Engine::SingleInstance<PupUpWindowManager>::Claim(this)) return;
    Engine::DontDestroyOnLoad(&gameObject());
    Hide();
}

void PupUpWindowManager::OnDestroy() {
    Engine::SingleInstance<PupUpWindowManager>::Release(this);
}

bool PupUpWindowManager::ShowWindow(const std::vector<PopUpButtonInfo>* windowInfo,
                                    Engine::Vector2 position) {
    // Only a null list is refused; an empty one still opens the window, without buttons.
    if (!windowInfo || !Instance()) return false;
    Instance()->CreateButtons(*windowInfo);
    Instance()->Locate(position);
    Instance()->Show();
    return true;
}

void PupUpWindowManager::CreateButtons(const std::vector<PopUpButtonInfo>& windowInfo) {
    std::vector<PopUpWindowButton*> collected;
    if (buttonsContainer) buttonsContainer->GetComponentsInChildren<PopUpWindowButton>(collected, true);
    buttonsList.clear();
    for (std::size_t j = 0; j < windowInfo.size(); ++j) {
        // Existing buttons are reused before new ones are made: with 3 present, 5 entries refill
        // those and ask the template for 2 more, while 2 entries leave the third to be hidden
        // below.
        PopUpWindowButton* button = j < collected.size() ? collected[j] : nullptr;
        if (!button && buttonTemplate && buttonsContainer) button = buttonTemplate(*buttonsContainer);
        // With no button to be had, the remaining entries are dropped.
        if (!button) break;
        button->SetButton(windowInfo[j]);
        buttonsList.emplace_back(button);
    }
    for (std::size_t j = windowInfo.size(); j < collected.size(); ++j)
        collected[j]->Hide();
}

void PupUpWindowManager::Locate(Engine::Vector2 position) {
    if (!popUpObject) return;
    auto* rect = popUpObject->GetComponent<Engine::RectTransform>();
    if (!rect) {
        popUpObject->transform().SetPosition({position.x, position.y, 0});
        return;
    }
    Engine::Canvas* canvas = rect->rootCanvas();
    // Without a root canvas there is nothing to convert by, so the position is used as given.
    rect->SetCanvasPosition(canvas ? canvas->ScreenToCanvas(position) : position);
}

void PupUpWindowManager::Show() {
    if (popUpObject) popUpObject->SetActive(true);
}

void PupUpWindowManager::Hide() {
    if (popUpObject) popUpObject->SetActive(false);
}

void PupUpWindowManager::CheckForAction() {
    // The break matters beyond stopping at one action: an action may call ShowWindow, which
    // rebuilds `buttonsList`, so the loop must not step on afterwards.
    for (auto& button : buttonsList)
        if (button && button->CheckForAction()) break;
}

void PupUpWindowManager::Update() {
    if (Instance() != this) return;
    if (Engine::Input::Current().WasMouseButtonReleased(1)) {
        CheckForAction();
        // Runs whether or not a button was hit, so a release elsewhere dismisses the window.
        Hide();
    }
}

} // namespace Vextan::PopUpUI
