/*
 * Shows a tag's text in a text widget: Start finds the widget, translates once and then
 * subscribes, so later language changes run Translate again.
 */
#include "localisation/LocalisationSimpleUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "localisation/LocalisationManager.h"

namespace Vextan::Localisation {

void LocalisationSimpleUI::Start() {
    if (!textUI) textUI = GetComponent<Engine::Text>();
    Translate();
    m_Subscription = LocalisationManager::onLanguageChange().Listen([this] { Translate(); });
}

void LocalisationSimpleUI::Translate() {
    if (!textUI) {
        Engine::Log::Warning("Text componennt is missing : {0}", gameObject().name());
        return;
    }
    if (textTag) textUI->SetText(textTag->T());
}

void LocalisationSimpleUI::OnDestroy() {
    // The callback holds a bare this, so it must be gone before the component is.
    m_Subscription.Reset();
}

} // namespace Vextan::Localisation
