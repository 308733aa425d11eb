#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/Button.h"
#include "ui/panels/ZentrelPanel.h"

#include <functional>
#include <vector>

namespace Zentrel::Framework::UI {

// A panel whose root view is shown and hidden around its opening and closing steps, and whose
// cancel button hands back to the menu. Subclasses name their root view as the scene does.
class MenuPanel : public Engine::Component, public ZentrelPanel {
public:
    Engine::Ref<Engine::Button> m_CancelButton;

    void EnablePanel() override;
    void DisablePanel() override;
    void OnEnablePanel() override {}
    void OnDisablePanel() override {}

protected:
    void Awake() override;
    virtual Engine::Ref<Engine::GameObject>& RootView() = 0;
    // Cancel hands back to the main menu unless a panel says otherwise.
    virtual void Cancel();
    // Runs `action` on each click of `button` for as long as the panel lives; no button, no wiring.
    void Wire(const Engine::Ref<Engine::Button>& button, std::function<void()> action);

private:
    std::vector<Engine::Subscription> m_ButtonListeners;
};

} // namespace Zentrel::Framework::UI
