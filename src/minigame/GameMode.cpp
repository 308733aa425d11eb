/*
 * Switches the minigame between its normal view and AR, and holds the tower on a detected surface
 * until a game starts. `Start` launches `ARSetup`, which builds the AR objects switched off and
 * reveals the AR button only when the device supports AR. `SwitchGameMode` then swaps the two sets
 * of objects, and `PlaceTower` runs on each update to follow the surface under the screen's
 * centre. `StartGame` ends that following by disabling the component.
 */
#include "minigame/GameMode.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/tracking/ARCameraBackground.h"
#include "engine/tracking/ARPlaneManager.h"
#include "engine/tracking/ARPoseDriver.h"
#include "engine/tracking/ARRaycastManager.h"
#include "engine/tracking/ARSession.h"
#include "engine/tracking/ARSessionOrigin.h"
#include "engine/ui/Button.h"
#include "minigame/AudioClips.h"
#include "minigame/GameManager.h"
#include "minigame/SoundManager.h"
#include "minigame/UIManager.h"
#include "minigame/kit/SelfDisable.h"

#include <algorithm>
#include <cmath>

namespace Zentrel::Minigame {

namespace {

// Skips references that are unset or whose object is gone, so the asset lists may hold empty
// entries.
void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void ShowARButton(bool shown) {
    if (auto* ui = UIManager::Instance())
        if (ui->ARBtn) ui->ARBtn->gameObject().SetActive(shown);
}

// The angle in degrees between two rotations. The absolute value is needed because q and -q are
// the same rotation, and the cap at 1 keeps rounding from pushing `acos` out of its domain. A dot
// product of 0.9848 gives 2 × 10 = 20 degrees.
float AngleBetween(Engine::Quaternion a, Engine::Quaternion b) {
    const float d = std::min(1.0f, std::abs(Engine::Quaternion::Dot(a, b)));
    return 2 * std::acos(d) * 180.0f / 3.14159265f;
}

} // namespace

Engine::ARSession* GameMode::session() const {
    return m_Session.Get();
}

void GameMode::Awake() {
    // The hook is shared by all `SelfDisable` code and can be called at any time, so it holds a
    // `Ref` and answers "no height" once this object is gone.
    TreskCasualGameKit::SelfDisable::arKillHeight =
        [self = Engine::Ref<GameMode>(this)]() -> std::optional<float> {
        return self ? self->KillHeight() : std::nullopt;
    };
}

void GameMode::OnDestroy() {
    TreskCasualGameKit::SelfDisable::arKillHeight = nullptr;
}

void GameMode::Start() {
    // Where the scene put the tower is where its camera frames the normal game.
    if (stack) m_NormalPosition = stack->transform().position();
    StartCoroutine(ARSetup());
    SetActive(SurfaceNotFoundGraphic, false);
    SetActive(maskPlane, false);
    if (!directionLight) directionLight = engine().FindObjectOfType<Engine::Light>();
}

Engine::Task GameMode::ARSetup() {
    ShowARButton(false);
    auto* sessionObject = Engine::GameObject::Create("AR Session");
    if (trackerFactory) trackerFactory(*sessionObject);
    auto* session = sessionObject->AddComponent<Engine::ARSession>();
    m_Session = session;
    co_await session->CheckAvailability();
    // The session object may have been destroyed during the wait, which would leave the local
    // pointer dangling; the `Ref` is checked before it is used.
    if (!m_Session) co_return;
    if (session->state() == Engine::ARSessionState::Unsupported) {
        // Without support the AR button stays hidden and `aRRaycastManager` is not set here, so
        // the normal game carries on alone.
        m_Session = nullptr;
        Destroy(sessionObject);
        co_return;
    }
    ShowARButton(true);
    sessionObject->SetActive(false);

    auto* origin = Engine::GameObject::Create("AR Session Origins");
    // Switched off before its parts are added, so the AR camera under it stays inactive until
    // `SwitchGameMode` turns on the `ARAssets`.
    origin->SetActive(false);
    auto* originComponent = origin->AddComponent<Engine::ARSessionOrigin>();
    auto* planes = origin->AddComponent<Engine::ARPlaneManager>();
    planes->session = session;
    auto* raycaster = origin->AddComponent<Engine::ARRaycastManager>();
    raycaster->planeManager = planes;
    aRRaycastManager = raycaster;

    auto* cameraObject = Engine::GameObject::Create("AR Camera", origin);
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->clearFlags = Engine::Camera::ClearFlags::SolidColor;
    camera->backgroundColor = Engine::Color{0, 0, 0, 1};
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 80;
    arCamera = camera;
    originComponent->camera = camera;
    raycaster->camera = camera;
    cameraObject->AddComponent<Engine::ARPoseDriver>()->session = session;
    cameraObject->AddComponent<Engine::ARCameraBackground>()->session = session;

    origin->transform().localScale = Engine::Vector3::One() * AROriginScale();
    ARAssets.push_back(sessionObject);
    ARAssets.push_back(origin);
    ARAssets.push_back(maskPlane);
    ARAssets.push_back(SurfaceNotFoundGraphic);
}

void GameMode::SwitchGameMode() {
    isARModeOn = !isARModeOn;
    for (auto& object : ARAssets)
        SetActive(object, isARModeOn);
    for (auto& object : nonARAssets)
        SetActive(object, !isARModeOn);
    if (stack) {
        // Done in both directions: leaving AR puts the tower back in its normal frame, and
        // entering AR starts from there until a surface is hit.
        stack->transform().SetPosition(m_NormalPosition);
        if (!isARModeOn) {
            stack->SetActive(true);
            stack->transform().SetRotation(Engine::Quaternion::Identity());
            // The prompt the AR mode hid while it found no surface.
            SetActive(startGameGraphic, true);
        }
    }
    if (directionLight)
        directionLight->shadows = isARModeOn ? Engine::Light::Shadows::Soft : Engine::Light::Shadows::None;
    if (auto* ui = UIManager::Instance()) ui->ToggleARModeSprite(isARModeOn);
    // At once, not on the next frame: a start in between would find the tower shown though no
    // surface carries it.
    if (isARModeOn) PlaceTower();
}

void GameMode::StartGame() {
    // In AR an inactive tower means that no surface is found, so there is nothing to play on and
    // the start is ignored.
    if (isARModeOn && stack && !stack->IsActiveSelf()) return;
    if (auto* gm = GameManager::Instance()) gm->RaiseGameStarted();
    if (auto* sound = SoundManager::Instance()) sound->playSound(AudioClips::UI);
    // Stops `Update` from moving the tower, so it keeps its place and `m_SurfaceHeight` stays put
    // during the game.
    SetEnabled(false);
}

// The kill height follows the surface last hit: with the surface at y = -1.2 and a `killDepth` of
// 0.5 it is -1.7. Outside AR there is none.
std::optional<float> GameMode::KillHeight() const {
    if (!isARModeOn) return std::nullopt;
    return m_SurfaceHeight - killDepth;
}

void GameMode::Update() {
    if (isARModeOn) PlaceTower();
}

// Casts a ray through the middle of the AR camera's view. A hit moves, turns and shows the tower;
// a miss hides it along with the start prompt and shows the notice instead. `StartGame` relies on
// this visibility.
void GameMode::PlaceTower() {
    if (!aRRaycastManager || !arCamera || !stack) return;
    const Engine::Rect view = arCamera->pixelRect();
    std::vector<Engine::ARRaycastHit> hits;
    if (!aRRaycastManager->Raycast({view.x + view.width * 0.5f, view.y + view.height * 0.5f}, hits)) {
        stack->SetActive(false);
        SetActive(startGameGraphic, false);
        SetActive(SurfaceNotFoundGraphic, true);
        return;
    }
    const Engine::Vector3 p = hits.front().position;
    Engine::Transform& t = stack->transform();
    t.SetPosition(p);
    m_SurfaceHeight = p.y;
    if (maskPlane) maskPlane->transform().SetPosition(t.position());

    const Engine::Vector3 camera = arCamera->transform().position();
    // The height difference is dropped so that the tower turns only about the vertical and stays
    // upright.
    const Engine::Vector3 towards{camera.x - p.x, 0, camera.z - p.z};
    // With the camera straight above the tower there is no direction to face, so the old rotation
    // is kept.
    if (towards.Length() > 1e-5f) {
        // The extra turn leaves the tower's forward axis 45 degrees off the line to the camera.
        const Engine::Quaternion q =
            Engine::Quaternion::LookRotation(towards) * Engine::Quaternion::Euler(0, -45, 0);
        const Engine::Quaternion current = t.rotation();
        // Large differences are taken in one step, small ones eased so that the tower does not
        // jitter with the camera. At 60 frames a second each frame covers about a sixth of what
        // remains, so 12 degrees shrink to about 10. The cap at 1 prevents overshoot on frames
        // longer than 0.1 seconds.
        if (AngleBetween(current, q) > 20)
            t.SetRotation(q);
        else
            t.SetRotation(
                Engine::Quaternion::Slerp(current, q, std::min(1.0f, Engine::Time::deltaTime() * 10)));
    }
    stack->SetActive(true);
    SetActive(startGameGraphic, true);
    SetActive(SurfaceNotFoundGraphic, false);
}

} // namespace Zentrel::Minigame
