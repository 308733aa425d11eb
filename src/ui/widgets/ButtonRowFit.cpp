#include "ui/widgets/ButtonRowFit.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "localisation/LocalisationManager.h"

#include <numeric>

namespace Zentrel::Framework::UI {

void ButtonRowFit::Awake() {
    // The labels take their new texts in the same event: the row is laid out after them.
    m_LanguageChange =
        Vextan::Localisation::LocalisationManager::onLanguageChange().Listen([this] { m_Dirty = true; });
}

void ButtonRowFit::OnDestroy() {
    m_LanguageChange.Reset();
}

void ButtonRowFit::LateUpdate() {
    if (!m_Dirty) return;
    m_Dirty = false;
    Fit();
}

void ButtonRowFit::Fit() {
    std::vector<float> need;
    for (auto& button : buttons) {
        auto* label = button ? button->gameObject().GetComponentInChildren<Engine::Text>(true) : nullptr;
        if (!label) {
            need.push_back(0);
            continue;
        }
        // The label's own margins inside its button come on top of its text.
        const float margins = button->gameObject().GetComponent<Engine::RectTransform>()->rect().width -
                              label->rectTransform().rect().width;
        need.push_back(label->PreferredWidth() + margins);
    }
    if (need.empty()) return;
    const float room = width - gap * static_cast<float>(need.size() - 1);
    const float total = std::accumulate(need.begin(), need.end(), 0.0f);
    float x = left;
    for (std::size_t i = 0; i < need.size(); ++i) {
        // Room to spare goes to all alike; too little is taken from each by its share.
        const float w = total <= room ? need[i] + (room - total) / static_cast<float>(need.size())
                                      : room * need[i] / total;
        if (auto* rect =
                buttons[i] ? buttons[i]->gameObject().GetComponent<Engine::RectTransform>() : nullptr) {
            rect->sizeDelta.x = w;
            rect->anchoredPosition.x = x;
        }
        x += w + gap;
    }
}

} // namespace Zentrel::Framework::UI
