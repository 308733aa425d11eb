/*
 * Toggles a panel's root view, then runs the subclass's own step; cancelling only posts MenuMain.
 */
#include "ui/panels/MenuPanel.h"

#include "core/MessageType.h"
#include "engine/core/Engine.h"
#include "engine/core/MessageBus.h"

namespace Zentrel::Framework::UI {

// An overriding Awake has to call this one, or the cancel button stays unwired.
void MenuPanel::Awake() {
    Wire(m_CancelButton, [this] { Cancel(); });
}

void MenuPanel::Wire(const Engine::Ref<Engine::Button>& button, std::function<void()> action) {
    if (button) m_ButtonListeners.push_back(button->onClick.Listen(std::move(action)));
}

void MenuPanel::EnablePanel() {
    if (RootView()) RootView()->SetActive(true);
    OnEnablePanel();
}

void MenuPanel::DisablePanel() {
    if (RootView()) RootView()->SetActive(false);
    OnDisablePanel();
}

void MenuPanel::Cancel() {
    engine().messages().Post(Vextan::Framework::MessageType::MenuMain);
}

} // namespace Zentrel::Framework::UI
