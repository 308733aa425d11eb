#pragma once

namespace Zentrel::Framework::UI {

// What the main menu needs of every panel: show it with its opening step, hide it with its
// closing step. The two steps alone are the panel's own business.
class ZentrelPanel {
public:
    virtual ~ZentrelPanel() = default;
    virtual void EnablePanel() = 0;
    virtual void DisablePanel() = 0;
    virtual void OnEnablePanel() = 0;
    virtual void OnDisablePanel() = 0;
};

} // namespace Zentrel::Framework::UI
