#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

#include <functional>
#include <optional>
#include <vector>

namespace Engine {
class ARRaycastManager;
class ARSession;
class Camera;
class GameObject;
class ImageTracker;
class Light;
class Task;
} // namespace Engine

namespace Zentrel::Minigame {

// The normal and the AR mode of the game. At scene start it finds out whether the device's
// camera can carry AR and builds the AR objects if so; `SwitchGameMode` toggles between the
// modes, and while no game runs in AR mode the tower stands on the surface at the centre of the
// camera view, turned with a corner to the user.
class GameMode : public Engine::Component {
public:
    // Puts the image tracker of the device's camera (its library filled with the markers the
    // surface may be) on the given object; none means there is no camera for AR.
    using TrackerFactory = std::function<Engine::ImageTracker*(Engine::GameObject& host)>;

    float ARScaleFactor = 0.3f;
    Engine::Ref<Engine::GameObject> SurfaceNotFoundGraphic;
    Engine::Ref<Engine::GameObject> startGameGraphic;
    bool isARModeOn = false;
    Engine::Ref<Engine::Camera> arCamera;
    Engine::Ref<Engine::ARRaycastManager> aRRaycastManager;
    Engine::Ref<Engine::GameObject> stack;
    std::vector<Engine::Ref<Engine::GameObject>> nonARAssets;
    std::vector<Engine::Ref<Engine::GameObject>> ARAssets;
    Engine::Ref<Engine::GameObject> maskPlane;
    Engine::Ref<Engine::Light> directionLight;
    TrackerFactory trackerFactory;
    // Falling pieces this far (world units) below the surface are switched off: nothing stops
    // them under a real table.
    float killDepth = 20;

    float AROriginScale() const { return ARScaleFactor * 100; }
    Engine::ARSession* session() const;

    // The AR button.
    void SwitchGameMode();
    // The start control: starts a game and keeps the tower where it stands until the next
    // game is prepared; refused in AR mode while no surface carries the tower.
    void StartGame();

    // In AR mode, the height below which a falling piece is switched off.
    std::optional<float> KillHeight() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Task ARSetup();
    void PlaceTower();

    Engine::Ref<Engine::ARSession> m_Session;
    float m_SurfaceHeight = 0;
    Engine::Vector3 m_NormalPosition;
};

} // namespace Zentrel::Minigame
