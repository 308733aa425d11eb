#pragma once

#include "ui/panels/MenuPanel.h"

namespace Zentrel::Framework::UI {

class StoryPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_StoryPanel;

protected:
    Engine::Ref<Engine::GameObject>& RootView() override { return m_StoryPanel; }
};

} // namespace Zentrel::Framework::UI
