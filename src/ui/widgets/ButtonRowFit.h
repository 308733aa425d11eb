#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/Button.h"

#include <vector>

namespace Zentrel::Framework::UI {

// A row of buttons that shares its width among them by what their labels need at full size: a
// long translation takes room from a short label instead of shrinking to a few pixels while its
// neighbours stay half empty. Laid out again whenever the language changes.
class ButtonRowFit : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::Button>> buttons; // left to right, anchored at their left edge
    float left = 0;                                   // where the row starts (the first button's anchored x)
    float width = 0;                                  // of the whole row
    float gap = 12;                                   // between two buttons

    void Fit();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool m_Dirty = true;
    Engine::Subscription m_LanguageChange;
};

} // namespace Zentrel::Framework::UI
