/*
 * Sets the two button labels from their translation keys, on waking and again at each language
 * change, until destroyed.
 */
#include "ui/widgets/PopUpBoxLabels.h"

#include "localisation/LocalisationManager.h"

namespace Zentrel::Framework::UI {

using Vextan::Localisation::LocalisationManager;

void PopUpBoxLabels::Awake() {
    m_Subscription = LocalisationManager::onLanguageChange().Listen([this] { Translate(); });
    Translate();
}

void PopUpBoxLabels::OnDestroy() {
    // The listener captures `this`, so it must not outlive the component.
    m_Subscription.Reset();
}

void PopUpBoxLabels::Translate() {
    if (closeLabel) closeLabel->SetText(LocalisationManager::T(closeKey));
    if (acceptLabel) acceptLabel->SetText(LocalisationManager::T(acceptKey));
}

} // namespace Zentrel::Framework::UI
