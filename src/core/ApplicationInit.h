#pragma once

#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace Vextan::Framework {

// Leaves the start-up scene for the framework's main scene after a short wait.
class ApplicationInit : public Engine::Component {
public:
    float timeBeforeChangingScene = 2;

protected:
    void Start() override;

private:
    Engine::Task ChangeSceneAfterWait();
};

} // namespace Vextan::Framework
