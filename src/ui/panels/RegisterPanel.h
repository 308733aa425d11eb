#pragma once

#include "ui/panels/MenuPanel.h"

namespace Zentrel::Framework::UI {

class RegisterPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_RegisterPanel;

protected:
    Engine::Ref<Engine::GameObject>& RootView() override { return m_RegisterPanel; }
    // Leaving the form goes back to sign-in, keeping what is stored.
    void Cancel() override;
};

} // namespace Zentrel::Framework::UI
