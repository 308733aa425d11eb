#pragma once

#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace Tavin::AppInit {

// The app's start-up: after a short wait, asks for the main menu scene.
class ApplicationInit : public Engine::Component {
public:
    float timeBeforeChangingScene = 2;

protected:
    void Start() override;

private:
    Engine::Task ChangeSceneAfterWait();
};

} // namespace Tavin::AppInit
