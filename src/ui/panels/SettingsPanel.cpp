/*
 * Marks the language in use by showing one of two images.
 */
#include "ui/panels/SettingsPanel.h"

#include "localisation/LocalisationManager.h"

namespace Zentrel::Framework::UI {

void SettingsPanel::SetSelectedLanguage() {
    // Both images are needed, as one is hidden while the other is shown. Any culture other than
    // "en-GB" puts the mark on m_SelectedElGR.
    if (!m_SelectedEnGB || !m_SelectedElGR) return;
    const std::string& culture = Vextan::Localisation::LocalisationManager::CurrectLanguageCulture();
    m_SelectedEnGB->gameObject().SetActive(false);
    m_SelectedElGR->gameObject().SetActive(false);
    (culture == "en-GB" ? m_SelectedEnGB : m_SelectedElGR)->gameObject().SetActive(true);
}

} // namespace Zentrel::Framework::UI
