#pragma once

#include "engine/core/Subscription.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace Vextan::Localisation {

// On a text widget: its initial text is the key; it shows the key's text now and after every
// language change. A widget without initial text keeps it, and this component goes away.
class UITranslate : public Engine::Component {
public:
    Engine::Ref<Engine::Text> m_Text;
    std::string m_Tag;

    void TranslateMyself();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Subscription m_Subscription;
};

} // namespace Vextan::Localisation
