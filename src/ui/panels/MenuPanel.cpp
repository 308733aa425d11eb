#include "ui/panels/MenuPanel.h"

#include "core/MessageType.h"
#include "engine/core/MessageBus.h"

namespace Zentrel::Framework::UI {

void MenuPanel::Awake() {
    if (m_CancelButton) m_CancelButton->onClick.AddListener([this] { Cancel(); });
}

void MenuPanel::OnDestroy() {
    if (m_CancelButton) m_CancelButton->onClick.RemoveAllListeners();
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
    Engine::MessageBus::Instance().Post(Vextan::Framework::MessageType::MenuMain);
}

} // namespace Zentrel::Framework::UI
