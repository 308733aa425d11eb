#pragma once

#include "ui/panels/MenuPanel.h"

namespace Zentrel::Framework::UI {

class CouponsPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_CouponsPanel;

protected:
    Engine::Ref<Engine::GameObject>& RootView() override { return m_CouponsPanel; }
};

} // namespace Zentrel::Framework::UI
