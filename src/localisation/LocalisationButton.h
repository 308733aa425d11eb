#pragma once

#include "engine/core/Subscription.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

#include <string>

namespace Vextan::Localisation {

// On a button: switches the app to one language and remembers it for the next start.
class LocalisationButton : public Engine::Component {
public:
    explicit LocalisationButton(std::string code = {}, Engine::Ref<Engine::Component> settingsPanel = {})
        : m_LocalisationCode(std::move(code)), m_SettingsPanel(std::move(settingsPanel)) {}

    std::string m_LocalisationCode;
    // A component that is a `LanguageSelectionPanel` (the settings panel), optional.
    Engine::Ref<Engine::Component> m_SettingsPanel;

    void ChangeLocalisation();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> m_Button;
    Engine::Subscription m_Listener;
};

} // namespace Vextan::Localisation
