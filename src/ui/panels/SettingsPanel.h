#pragma once

#include "ui/panels/MenuPanel.h"

namespace Zentrel::Framework::UI {

class SettingsPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_SettingsPanel;

protected:
    Engine::Ref<Engine::GameObject>& RootView() override { return m_SettingsPanel; }
};

} // namespace Zentrel::Framework::UI
