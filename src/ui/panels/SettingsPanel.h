#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "localisation/LanguageSelectionPanel.h"
#include "ui/panels/MenuPanel.h"

#include <string>

namespace Zentrel::Framework::UI {

// The choice of language, with a mark on the one in use.
class SettingsPanel : public MenuPanel, public Vextan::Localisation::LanguageSelectionPanel {
public:
    Engine::Ref<Engine::GameObject> m_SettingsPanel;
    Engine::Ref<Engine::Image> m_SelectedEnGB;
    Engine::Ref<Engine::Image> m_SelectedElGR;

    void OnEnablePanel() override { SetSelectedLanguage(); }
    // The mark follows the dictionary in use, not the stored "locale", which a failed write may
    // have left behind.
    void SetSelectedLanguage();
    void SetSelectedLanguage(const std::string&) override { SetSelectedLanguage(); }

protected:
    Engine::Ref<Engine::GameObject>& RootView() override { return m_SettingsPanel; }
};

} // namespace Zentrel::Framework::UI
