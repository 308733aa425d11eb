#pragma once

#include "engine/core/Component.h"

namespace Zentrel::Framework::UI {

// Puts its widget back at its anchors when created (panels laid out off-screen in a scene),
// and hides it when `deactivateOnStart`.
class UIImageRelocateOnStart : public Engine::Component {
public:
    explicit UIImageRelocateOnStart(bool deactivate = false) : deactivateOnStart(deactivate) {}
    bool deactivateOnStart = false;

protected:
    void Awake() override;
};

} // namespace Zentrel::Framework::UI
