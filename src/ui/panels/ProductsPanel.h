#pragma once

#include "ui/panels/MenuPanel.h"

namespace Zentrel::Framework::UI {

class ProductsPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_ProductsPanel;

protected:
    Engine::Ref<Engine::GameObject>& RootView() override { return m_ProductsPanel; }
};

} // namespace Zentrel::Framework::UI
