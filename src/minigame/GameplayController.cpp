/*
 * Runs a stacking game from events and taps: a tap compares the sliding block with the one beneath
 * it, then snaps it, cuts it or treats it as a miss. GameManager's events drive InitGame and
 * StartGame; after that BringNewBlock supplies a block, Tap settles it, and a placed block becomes
 * the base for the next. BringNewBlock flips xOrZ, and Tap and ChopBlock read it, so it must not
 * change between a spawn and its tap. isGameRunning and isInputActivated are separate because a
 * game waiting for a continue is still running with taps off.
 */
#include "minigame/GameplayController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "minigame/AudioClips.h"
#include "minigame/BlockScript.h"
#include "minigame/CameraController.h"
#include "minigame/ColorController.h"
#include "minigame/GameManager.h"
#include "minigame/GameMode.h"
#include "minigame/MiniFunctionManager.h"
#include "minigame/ObjectPoolItems.h"
#include "minigame/ScoreAndCashManager.h"
#include "minigame/SoundManager.h"
#include "minigame/StackRules.h"
#include "minigame/kit/MeshUVAdjuster.h"
#include "minigame/kit/ObjectPooler.h"
#include "minigame/kit/VectorHelper.h"

#include <algorithm>
#include <cmath>

namespace Zentrel::Minigame {

using TreskCasualGameKit::MeshUVAdjuster;
using TreskCasualGameKit::VectorHelper;
using Coord = TreskCasualGameKit::VectorHelper::Vector3Coord;

namespace {

void PlaySound(AudioClips clip) {
    if (auto* sound = SoundManager::Instance()) sound->playSound(clip);
}

// Takes null so callers can hand over a reference that may be empty; they test the result before
// touching a material.
Engine::MeshRenderer* RendererOf(Engine::GameObject* g) {
    return g ? g->GetComponent<Engine::MeshRenderer>() : nullptr;
}

} // namespace

void GameplayController::Awake() {
    if (!objectPooler) objectPooler = GetComponent<TreskCasualGameKit::ObjectPooler>();
    // The start block's height becomes the step from one block to the next. It is read once here,
    // so a later change of the block's scale is not picked up.
    if (startBaseBlock) yOffset = startBaseBlock->transform().lossyScale().y;
    if (auto* gm = GameManager::Instance()) {
        m_GameEvents.push_back(gm->GameInitialized.Listen([this] { InitGame(); }));
        m_GameEvents.push_back(gm->GameStarted.Listen([this] { StartGame(); }));
        // Whichever way the game ends (this miss, or a continue declined later), an AR tower
        // rises back to where it stood at the start.
        m_GameEvents.push_back(gm->GameOver.Listen([this] {
            // Only the target and the speed are set; MoveStackTowardsTarget covers the distance
            // over the following frames. With the default speeds the rise is slower than the
            // descent, 2.5 against 8.
            if (!isARModeOn) return;
            stackTargetPos = stackStartPos;
            stackMoveSpeed = moveUpSpeed;
        }));
    }
}

Engine::MaterialPtr GameplayController::StartBlockMaterial() const {
    auto* r = RendererOf(startBaseBlock.Get());
    return r ? r->material : nullptr;
}

void GameplayController::InitGame() {
    if (objectPooler) {
        objectPooler->disableAllPooled();
        // The last game's pieces let go of their materials now, not whenever the pool next
        // hands them out: every block had a material of its own.
        for (auto item : {ObjectPoolItems::Block, ObjectPoolItems::leftoverBlock})
            for (std::size_t i = 0; i < objectPooler->itemsToPool.size(); ++i)
                if (objectPooler->itemsToPool[i].itemName == NameOf(item))
                    for (auto& object : objectPooler->pooledItemsList[i])
                        if (auto* r = RendererOf(object.Get())) r->material.reset();
    }
    baseBlock = startBaseBlock;
    if (colorController) {
        colorController->Reset();
        Engine::Color c = colorController->BlockColor();
        if (auto m = StartBlockMaterial()) m->SetColor("_Color", c);
    }
    if (baseBlock) MeshUVAdjuster::AdjustUVs(baseBlock->transform());
    // One step below the default (3.2 - 0.35 = 2.85 with the header's values), because
    // BringNewBlock runs the speed through StackRules::NextSpeed before the first block moves.
    blockSpeed = defaultBlockSpeed - blockSpeedDelta;
    m_ContinueUsed = false;
    // The mode here is still the last game's, as StartGame is what refreshes it. A zero count also
    // halts MoveStackTowardsTarget, which would otherwise keep pulling the tower to its old
    // target.
    if (isARModeOn) blockCount = 0;
}

void GameplayController::StartGame() {
    // A repeated start event must not bring a second block into a running game.
    if (isGameRunning) return;
    isGameRunning = true;
    auto* gm = GameManager::Instance();
    // Copied once per game, so toggling GameMode later does not change the rules of the game in
    // progress. Without a manager or a mode object the game is a normal one.
    isARModeOn = gm && gm->gameMode && gm->gameMode->isARModeOn;
    if (isARModeOn && stack) {
        stackMoveSpeed = moveDownSpeed;
        // The target equals the present position, so the tower has no distance to travel until
        // BringNewBlock lowers the target.
        stackStartPos = stackTargetPos = stack->transform().position();
        // Drawn after the depth-only plane at the tower's foot, which hides what sinks below it.
        if (auto m = StartBlockMaterial()) m->renderQueue = Engine::Material::Transparent;
    } else if (auto m = StartBlockMaterial()) {
        // The start block keeps its material from game to game, so the queue set by an earlier AR
        // game has to be put back.
        m->renderQueue = Engine::Material::Geometry;
    }
    // A touch that begins within the first 0.2 s places nothing.
    Invoke([this] { ActivateInputWithDelay(); }, 0.2f);
    // The score still holds the last game's until its own handler resets it after this one;
    // the first block of a game is the first block, whatever the last game scored.
    m_FirstSpawnOfGame = true;
    // Comes last because it reads the mode and the first-spawn flag set above.
    BringNewBlock();
}

void GameplayController::ActivateInputWithDelay() {
    isInputActivated = true;
}

void GameplayController::UpdateSkin(Engine::TexturePtr texture) {
    selectedSkinTexture = texture;
    if (auto m = StartBlockMaterial()) m->SetMainTexture(std::move(texture));
}

// Takes a block from the pool, sizes it like the base and lets it slide along the axis the
// previous block did not use. After a miss baseBlock is still the last placed block, so a continue
// resumes from the tower's real top.
void GameplayController::BringNewBlock() {
    if (!objectPooler || !stack || !startBaseBlock || !baseBlock) return;
    xOrZ = !xOrZ;
    const Coord axis = xOrZ ? Coord::x : Coord::z;
    const Engine::Vector3 dir = xOrZ ? Engine::Vector3{1, 0, 0} : Engine::Vector3{0, 0, 1};

    Engine::GameObject* block = objectPooler->GetPooledObject(ObjectPoolItems::Block, true);
    Engine::Transform& t = block->transform();
    t.SetParent(&stack->transform(), true);
    Engine::Transform& base = baseBlock->transform();
    // Cuts carry over: a base whose x scale was cut to 0.7 gives a new block that starts 0.7 wide.
    t.localScale = base.localScale;
    const Engine::Vector3 b = base.localPosition;
    // Counts spawns, in AR mode only. With a limit of 10, the first ten leave the target alone and
    // the 11th sets it one block height lower.
    if (isARModeOn && ++blockCount > heightCutOffInBlockCount)
        stackTargetPos = stack->transform().position() - Engine::Vector3::Up() * yOffset;

    const float c = StackRules::HalfRange(VectorHelper::Get(axis, startBaseBlock->transform().lossyScale()),
                                          VectorHelper::Get(axis, t.localScale));
    const float s = VectorHelper::Get(axis, startBaseBlock->transform().localPosition);
    // The ends lie around the start block on the sliding axis and take the base's coordinate on
    // the other. With s = 0 and c = 3 they are 3 and -3, however far cuts have shifted the base.
    Engine::Vector3 pointA =
        xOrZ ? Engine::Vector3{s + c, b.y + yOffset, b.z} : Engine::Vector3{b.x, b.y + yOffset, s + c};
    Engine::Vector3 pointB =
        xOrZ ? Engine::Vector3{s - c, b.y + yOffset, b.z} : Engine::Vector3{b.x, b.y + yOffset, s - c};
    auto* mover = block->GetComponent<BlockScript>();
    if (!mover) mover = block->AddComponent<BlockScript>();
    mover->setPositions(pointA, pointB);

    // The block enters two half ranges from the base on the negative side, outside its slide: with
    // b and s at 0 and c = 3 it starts at -6, while pointB is at -3.
    t.localPosition = b - dir * (2 * c) + Engine::Vector3::Up() * yOffset;
    t.SetRotation(base.rotation());

    // A material of its own, so each block can carry its own picture. Whatever the pooled block
    // drew with before is let go here.
    blockMat = std::make_shared<Engine::Material>(shaderType);
    blockMat->SetColor("_Color", Engine::Color::White());
    if (isARModeOn) blockMat->renderQueue = Engine::Material::Transparent;
    if (auto* bridge = MiniFunctionManager::Instance()) blockMat->SetMainTexture(bridge->TextureRandomPick());
    // blockMat keeps pointing at this block's material until the next spawn, so Tap and ChopBlock
    // can give the falling piece the same picture.
    if (auto* r = RendererOf(block)) r->material = blockMat;

    int p = 0;
    if (!m_FirstSpawnOfGame)
        if (auto* score = ScoreAndCashManager::Instance()) p = score->currentScore;
    m_FirstSpawnOfGame = false;
    // The previous block's speed is an input to the rule, so the result has to be stored back for
    // the next spawn.
    blockSpeed = StackRules::NextSpeed(
        blockSpeed, p,
        {defaultBlockSpeed, maxBlockSpeed, blockSpeedDelta, blockSpeedIncreaseScore, blockSpeedResetScore});
    mover->speed = blockSpeed;
    currentBlock = block;
    // A reused block may come with its mover switched off by an earlier placement. It is enabled
    // after its ends and speed are set, so it does not start with the old ones.
    mover->SetEnabled(true);
    MeshUVAdjuster::CopyUVs(base, t);
}

void GameplayController::MoveStackTowardsTarget() {
    if (!isARModeOn || blockCount == 0 || !stack) return;
    Engine::Transform& t = stack->transform();
    const Engine::Vector3 p = t.position();
    // Covers a fraction of the remaining distance per frame: at speed 8 and a frame of 0.02 s that
    // is 16 %. The cap at 1 makes a long frame land on the target instead of overshooting it.
    t.SetPosition(p + (stackTargetPos - p) * std::min(1.0f, Engine::Time::deltaTime() * stackMoveSpeed));
}

void GameplayController::Update() {
    // Runs ahead of the input checks, so an AR tower still rises after the game is over, when taps
    // are off.
    MoveStackTowardsTarget();
    if (m_Paused || !isInputActivated || Engine::Input::Current().touchCount() != 1) return;
    const Engine::Touch touch = Engine::Input::Current().GetTouch(0);
    if (touch.phase != Engine::TouchPhase::Began) return;
    // A finger on a button over the game (pause) presses that button, not the tower.
    for (auto* g = Engine::EventSystem::ObjectUnder({touch.position.x, touch.position.y}); g; g = g->parent())
        if (g->GetComponent<Engine::Button>()) return;
    Tap();
}

void GameplayController::SetPaused(bool paused) {
    // Pausing needs a running game but resuming does not, so a pause can still be lifted on the
    // way out. A repeated pause is ignored, or it would save the time scale 0 as the one to return
    // to.
    if (paused == m_Paused || (paused && !isGameRunning)) return;
    m_Paused = paused;
    if (paused) {
        m_TimeScaleBeforePause = Engine::Time::timeScale();
        Engine::Time::SetTimeScale(0);
    } else {
        Engine::Time::SetTimeScale(m_TimeScaleBeforePause);
    }
}

void GameplayController::EndGame() {
    if (!isGameRunning) return;
    SetPaused(false);
    isInputActivated = false;
    isGameRunning = false;
    if (currentBlock)
        if (auto* mover = currentBlock->GetComponent<BlockScript>()) mover->SetEnabled(false);
    // Raised last, so handlers find the game already ended; StartGame would refuse a new one while
    // isGameRunning is set.
    if (auto* gm = GameManager::Instance()) gm->RaiseGameOver();
}

void GameplayController::OnDestroy() {
    // Left while paused (the scene changed): the app's time must not stay stopped.
    SetPaused(false);
}

// Measures the block's distance from its base on the sliding axis and lets StackRules::Classify
// choose between miss, perfect and cut. It does nothing until a block and a base exist.
void GameplayController::Tap() {
    if (!currentBlock || !baseBlock) return;
    const Coord axis = xOrZ ? Coord::x : Coord::z;
    Engine::Transform& cur = currentBlock->transform();
    Engine::Transform& base = baseBlock->transform();
    const float d =
        std::abs(VectorHelper::Get(axis, cur.localPosition) - VectorHelper::Get(axis, base.localPosition));
    const auto outcome = StackRules::Classify(d, VectorHelper::Get(axis, cur.lossyScale()),
                                              VectorHelper::Get(axis, base.lossyScale()), perfectDist);

    if (outcome == StackRules::Placement::Miss) {
        // Hidden, not destroyed, because it belongs to the pool; a leftover piece takes over its
        // transform, material and UVs. baseBlock stays as it was for a possible continue.
        currentBlock->SetActive(false);
        if (auto* leftover = objectPooler->GetPooledObject(ObjectPoolItems::leftoverBlock, true)) {
            VectorHelper::CopyTransformProperties(leftover->transform(), cur);
            if (auto* r = RendererOf(leftover)) r->material = blockMat;
            MeshUVAdjuster::CopyUVs(cur, leftover->transform());
        }
        PlaySound(AudioClips::split);
        isInputActivated = false;
        auto* gm = GameManager::Instance();
        // The offer needs a subscriber, or nothing would answer it and the game would hang.
        // isGameRunning stays true on this path, because ContinueGame and EndGame both return at
        // once without it.
        if (offerContinue && !m_ContinueUsed && gm && gm->GameContinued.HasSubscribers()) {
            m_ContinueUsed = true;
            gm->GameContinued.Invoke();
            return;
        }
        isGameRunning = false;
        if (gm) gm->RaiseGameOver();
        return;
    }
    if (outcome == StackRules::Placement::Perfect)
        PerfectScore();
    else
        ChopBlock();
    // Spawns before the score is updated, so the speed rule sees the score from before this
    // placement.
    BringNewBlock();
    if (cameraController) cameraController->UpdatePos();
    if (auto* score = ScoreAndCashManager::Instance()) score->UpdateScore();
}

// Resets nothing: the base and the speed carry on from the miss, and taps open again after the
// same delay as at the start.
void GameplayController::ContinueGame() {
    if (!isGameRunning) return;
    BringNewBlock();
    Invoke([this] { ActivateInputWithDelay(); }, 0.2f);
}

void GameplayController::PerfectScore() {
    Engine::Transform& cur = currentBlock->transform();
    // Stopped before the snap, so the slide does not carry the block off its place again.
    if (auto* mover = currentBlock->GetComponent<BlockScript>()) mover->SetEnabled(false);
    Engine::Vector3 basePos = baseBlock->transform().position();
    // Takes x and z from the base but keeps the block's own height. The scale is untouched, so a
    // perfect placement loses no width.
    cur.SetPosition({basePos.x, cur.position().y, basePos.z});
    baseBlock = currentBlock;
    if (auto* fx = objectPooler->GetPooledObject(ObjectPoolItems::Perfectfx, cur.position(), true)) {
        Engine::Vector3 forward = cur.forward();
        // Heading from the forward vector: (0, 0, 1) gives 0 degrees and (1, 0, 0) gives 90, so
        // the effect turns with a tower that stands at an angle.
        float yaw = std::atan2(forward.x, forward.z) * 180.0f / 3.14159265f;
        fx->transform().SetRotation(Engine::Quaternion::Euler(90, yaw, 0));
    }
    PlaySound(AudioClips::perfect);
}

void GameplayController::ChopBlock() {
    const Coord axis = xOrZ ? Coord::x : Coord::z;
    Engine::Transform& cur = currentBlock->transform();
    Engine::Transform& base = baseBlock->transform();
    PlaySound(AudioClips::split);
    if (auto* r = RendererOf(currentBlock.Get())) r->material = blockMat;

    Engine::GameObject* leftover = objectPooler->GetPooledObject(ObjectPoolItems::leftoverBlock, true);
    // Shares the sliding block's parent, so the local positions computed below mean the same for
    // both pieces.
    leftover->transform().SetParent(&stack->transform(), true);

    const float a = VectorHelper::Get(axis, base.localPosition);
    const float e = VectorHelper::Get(axis, base.lossyScale());
    const float b = VectorHelper::Get(axis, cur.localPosition);
    // Gives sizes and centres on the sliding axis for both pieces. To meet at the base's edge, a
    // block of width 1 at 0.3 over a base of width 1 at 0 keeps 0.7 centred at 0.15 and loses 0.3
    // centred at 0.65.
    const auto cut = StackRules::CutAt(a, e, b);

    leftover->transform().localScale = VectorHelper::GetVectorWith(axis, cur.lossyScale(), cut.leftoverSize);
    leftover->transform().localPosition =
        VectorHelper::GetVectorWith(axis, cur.localPosition, cut.leftoverCentre);
    if (auto* r = RendererOf(leftover)) r->material = blockMat;
    cur.localPosition = VectorHelper::GetVectorWith(axis, cur.localPosition, cut.keptCentre);
    cur.localScale = VectorHelper::GetVectorWith(axis, cur.lossyScale(), cut.keptSize);
    leftover->transform().localRotation = cur.localRotation;
    if (auto* mover = currentBlock->GetComponent<BlockScript>()) mover->SetEnabled(false);

    if (xOrZ)
        MeshUVAdjuster::AjustUVsforpiecesFromX(base, leftover->transform(), cur, b < a);
    else
        MeshUVAdjuster::AdjustUVsforpiecesFromZ(base, cur, leftover->transform(), b < a);
    // The narrower kept part is now what the next block is sized from and measured against.
    baseBlock = currentBlock;
}

} // namespace Zentrel::Minigame
