/*
 * Takes the widget's first text as a key and overwrites the widget with the translation, again at
 * each language change.
 */
#include "localisation/UITranslate.h"

#include "engine/core/GameObject.h"
#include "localisation/LocalisationManager.h"

namespace Vextan::Localisation {

void UITranslate::Awake() {
    m_Text = GetComponent<Engine::Text>();
    if (!m_Text || m_Text->text().empty()) {
        Engine::Destroy(this);
        return;
    }
    // Saved before the first translation, which replaces the text that held the key.
    m_Tag = m_Text->text();
    m_Subscription = LocalisationManager::onLanguageChange().Listen([this] { TranslateMyself(); });
    TranslateMyself();
}

void UITranslate::TranslateMyself() {
    if (m_Text) m_Text->SetText(LocalisationManager::T(m_Tag));
}

void UITranslate::OnDestroy() {
    m_Subscription.Reset();
}

} // namespace Vextan::Localisation
