#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/TaskHandle.h"
#include "engine/core/Vector3.h"

#include <vector>

namespace Engine {
class Camera;
class GameObject;
class Task;
} // namespace Engine

namespace Zentrel::Minigame {

// The orthographic camera of the normal mode: rises a block with every placed block and, at game
// over, zooms out so the whole tower fits.
class CameraController : public Engine::Component {
public:
    float speed = 3;
    Engine::Ref<Engine::GameObject> startBaseBlock;
    float heightDelta = 1;
    Engine::Vector3 startPos{};
    Engine::Vector3 targetPos{};
    Engine::Ref<Engine::Camera> cam;
    float zoomOutFactor = 0.3f;
    float defaultZoomValue = 5;
    float minZoomValue = 6;
    float maxZoomValue = 20;

    void UpdatePos();
    void ResetCam();
    void GameOverHandler();

protected:
    void Awake() override;
    void Update() override;

private:
    Engine::Task ZoomOut(float target);
    Engine::TaskHandle m_Zoom;
    std::vector<Engine::Subscription> m_GameEvents;
};

} // namespace Zentrel::Minigame
