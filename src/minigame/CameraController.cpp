/*
 * Eases the camera towards targetPos, which UpdatePos raises by one block height per call. Awake
 * records the starting position and zoom and subscribes to the game's events: initialisation puts
 * both back at once, and game over starts a zoom-out sized by the score.
 */
#include "minigame/CameraController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "minigame/GameManager.h"
#include "minigame/ScoreAndCashManager.h"
#include "minigame/StackRules.h"

#include <algorithm>

namespace Zentrel::Minigame {

void CameraController::Awake() {
    cam = GetComponent<Engine::Camera>();
    startPos = targetPos = transform().position();
    if (startBaseBlock) heightDelta = startBaseBlock->transform().lossyScale().y;
    if (cam) defaultZoomValue = cam->orthographicSize;
    if (auto* gm = GameManager::Instance()) {
        m_GameEvents.push_back(gm->GameInitialized.Listen([this] { ResetCam(); }));
        m_GameEvents.push_back(gm->GameOver.Listen([this] { GameOverHandler(); }));
    }
}

void CameraController::Update() {
    // The share of the remaining way covered this frame, capped at 1 so a long frame cannot
    // overshoot: speed 3 and 0.02 s give 0.06.
    float f = std::min(1.0f, Engine::Time::deltaTime() * speed);
    Engine::Vector3 p = transform().position();
    transform().SetPosition(p + (targetPos - p) * f);
}

void CameraController::UpdatePos() {
    targetPos = targetPos + Engine::Vector3::Up() * heightDelta;
}

void CameraController::ResetCam() {
    // A zoom still running from the last game would otherwise widen the view again after the
    // reset.
    m_Zoom.Stop();
    transform().SetPosition(startPos);
    targetPos = startPos;
    if (cam) cam->orthographicSize = defaultZoomValue;
}

void CameraController::GameOverHandler() {
    int score = 0;
    if (auto* s = ScoreAndCashManager::Instance()) score = s->currentScore;
    m_Zoom.Stop();
    m_Zoom =
        StartCoroutine(ZoomOut(StackRules::ZoomTarget(score, zoomOutFactor, minZoomValue, maxZoomValue)));
}

Engine::Task CameraController::ZoomOut(float target) {
    // Each step covers a share of what is left and so shrinks, hence the margin: for a target of 8
    // the loop ends at 7.7. A target below the current size changes nothing.
    while (cam && cam->orthographicSize < target - 0.3f) {
        co_await Engine::EndOfFrame();
        // The camera may have gone during the wait.
        if (!cam) break;
        float f = std::min(1.0f, Engine::Time::deltaTime() * speed);
        cam->orthographicSize += (target - cam->orthographicSize) * f;
    }
}

} // namespace Zentrel::Minigame
