#include "localisation/LocalisationButton.h"

#include "core/AppEngine.h"
#include "engine/storage/PreferenceStore.h"
#include "localisation/LanguageSelectionPanel.h"
#include "localisation/LocalisationManager.h"

namespace Vextan::Localisation {

void LocalisationButton::Awake() {
    m_Button = GetComponent<Engine::Button>();
    if (m_Button) m_Listener = m_Button->onClick.Listen([this] { ChangeLocalisation(); });
}

void LocalisationButton::OnDestroy() {
    m_Listener.Reset();
}

void LocalisationButton::ChangeLocalisation() {
    const auto* settings = Framework::AppEngine::Settings();
    // A culture whose dictionary did not load is not remembered: the next start would come up
    // in texts that do not exist.
    if (!settings || !LocalisationManager::LoadDicionary(settings->LocalisationDictionaryResourcesPath,
                                                         m_LocalisationCode))
        return;
    Engine::PreferenceStore::SetString("locale", m_LocalisationCode);
    if (auto* panel = dynamic_cast<LanguageSelectionPanel*>(m_SettingsPanel.Get()))
        panel->SetSelectedLanguage(m_LocalisationCode);
}

} // namespace Vextan::Localisation
