#pragma once

#include "ui/panels/MenuPanel.h"

namespace Zentrel::Framework::UI {

class ShopsPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_ShopsPanel;

protected:
    Engine::Ref<Engine::GameObject>& RootView() override { return m_ShopsPanel; }
    // With a product's shop filter set, back leads to the products; else to the menu.
    void Cancel() override;
};

} // namespace Zentrel::Framework::UI
