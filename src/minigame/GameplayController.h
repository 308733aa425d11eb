#pragma once

#include "core/LazySingleton.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine
namespace TreskCasualGameKit {
class ObjectPooler;
}

namespace Zentrel::Minigame {

class ColorController;
class CameraController;

// The stacking itself: a block slides above the tower, a tap stops it, and what overhangs is
// cut off and falls.
class GameplayController : public Vextan::Framework::LazySingleton<GameplayController> {
public:
    Engine::Ref<Engine::GameObject> stack;
    Engine::Ref<Engine::GameObject> startBaseBlock;
    Engine::Ref<Engine::GameObject> baseBlock;
    Engine::Ref<Engine::GameObject> currentBlock;
    Engine::MaterialPtr blockMat;
    std::string shaderType = "Lit";
    Engine::TexturePtr selectedSkinTexture;
    float perfectDist = 0.12f;
    bool xOrZ = false;
    float yOffset = 1;
    Engine::Ref<ColorController> colorController;
    Engine::Ref<CameraController> cameraController;
    Engine::Ref<TreskCasualGameKit::ObjectPooler> objectPooler;
    bool isInputActivated = false;
    bool isGameRunning = false;
    float defaultBlockSpeed = 3.2f;
    float maxBlockSpeed = 6;
    float blockSpeedDelta = 0.35f;
    int blockSpeedIncreaseScore = 5;
    int blockSpeedResetScore = 20;
    float blockSpeed = 0;
    // The mode of the current (or last) game, taken from `GameMode` at each start.
    bool isARModeOn = false;
    // In AR mode the tower is lowered by a block for each block after this many, so that its
    // top stays in the camera's view, and rises back after the miss.
    int heightCutOffInBlockCount = 10;
    float moveDownSpeed = 8;
    float moveUpSpeed = 2.5f;
    int blockCount = 0;
    float stackMoveSpeed = 0;
    Engine::Vector3 stackStartPos;
    Engine::Vector3 stackTargetPos;
    // One continue per game: the first miss offers it, the second ends the game.
    bool offerContinue = true;

    void InitGame();
    void StartGame();
    void BringNewBlock();
    void Tap();
    void PerfectScore();
    void ChopBlock();
    void UpdateSkin(Engine::TexturePtr texture);
    void ActivateInputWithDelay();
    // After a rewarded continue: a new block slides in above the tower as it stands.
    void ContinueGame();
    // A running game held still (time stopped, taps ignored), or going on.
    void SetPaused(bool paused);
    bool isPaused() const { return m_Paused; }
    // The player leaves the running game: it ends as if the tower had been missed, with no offer
    // to continue, and its score counts.
    void EndGame();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::MaterialPtr StartBlockMaterial() const;
    void MoveStackTowardsTarget();
    std::vector<Engine::Subscription> m_GameEvents;
    bool m_FirstSpawnOfGame = false;
    bool m_ContinueUsed = false;
    bool m_Paused = false;
    float m_TimeScaleBeforePause = 1;
};

} // namespace Zentrel::Minigame
