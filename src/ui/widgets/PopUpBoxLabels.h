#pragma once

#include "engine/core/Subscription.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace Zentrel::Framework::UI {

// Keeps the pop-up box's own button labels in the current language. It sits on the box's
// root, which wakes while the box itself is still hidden, so the labels are right before the
// first message shows. A language change also resets a message's custom accept label.
class PopUpBoxLabels : public Engine::Component {
public:
    Engine::Ref<Engine::Text> closeLabel;
    Engine::Ref<Engine::Text> acceptLabel;
    std::string closeKey = "CLOSE";
    std::string acceptKey = "OK";

    void Translate();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Subscription m_Subscription;
};

} // namespace Zentrel::Framework::UI
