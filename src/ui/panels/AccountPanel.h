#pragma once

#include "ui/panels/MenuPanel.h"

namespace Zentrel::Framework::UI {

class AccountPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_AccountPanel;

protected:
    Engine::Ref<Engine::GameObject>& RootView() override { return m_AccountPanel; }
};

} // namespace Zentrel::Framework::UI
