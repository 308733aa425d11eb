// A whole visit of the minigame on the headless engine, as a player makes it: from the main
// menu to the game, fifteen blocks placed by taps timed from the block's position, a perfect
// one, cuts, a miss, game over, the score reported to the demo backend, and back to the menu.
#include "MinigameAppRun.h"
#include "core/MessageType.h"
#include "engine/core/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "engine/ui/Text.h"
#include "minigame/GameManager.h"
#include "minigame/GameplayController.h"
#include "minigame/PlayerData.h"
#include "minigame/ScoreAndCashManager.h"
#include "minigame/UIManager.h"
#include "scenes/AppScenes.h"
#include "scenes/MinigameScene.h"
#include "scenes/StartupScene.h"

#include <cmath>

using namespace Zentrel::Minigame;
using ZentrelTest::PumpUntil;

namespace {

class MinigameRunTest : public ZentrelTest::MinigameAppRun {
protected:
    void StartWholeApp() {
        MinigameAppRun::StartWholeApp();
        tapPump = engine->AddPump([this] {
            if (!tapPending) return;
            tapPending = false;
            Engine::Input::Current().FingerDown(7, {270, 400, 0});
        });
        liftPump = engine->AddPump([this] {
            for (auto& t : Engine::Input::Current().touches)
                if (t.phase == Engine::TouchPhase::Stationary) Engine::Input::Current().FingerUp(t.fingerId);
        });
    }

    // The moving block's offset from the block below, along its axis.
    float Offset() {
        auto* g = GameplayController::Instance();
        auto cur = g->currentBlock->transform().localPosition, base = g->baseBlock->transform().localPosition;
        return g->xOrZ ? cur.x - base.x : cur.z - base.z;
    }
    // Steps until the block comes within `within` of `wanted` (it slides in from the negative
    // side), then taps; returns the offset at the tap.
    float TapAt(float wanted, float within = 0.02f) {
        float offset = 0;
        for (int frame = 0; frame < 2000; ++frame) {
            offset = Offset();
            if (std::abs(offset - wanted) <= within) break;
            engine->Step(1.0f / 240.0f);
        }
        tapPending = true;
        engine->Step(1.0f / 240.0f);
        engine->Step(1.0f / 240.0f);
        return offset;
    }

    int tapPump = 0, liftPump = 0;
    bool tapPending = false;
};

TEST_F(MinigameRunTest, FromTheMenuThroughAWholeGameAndBackSignedIn) {
    StartBackend();
    StartWholeApp();
    ASSERT_NO_FATAL_FAILURE(SignInAndOpenTheFirstProductsGame());
    engine->RunFor(1.0); // the fader clears
    Shot("minigame-home.png");

    Press("HomeScreen/StartButton");
    ASSERT_TRUE(Shown("HUD"));
    auto* gameplay = GameplayController::Instance();
    ASSERT_TRUE(gameplay->isGameRunning);
    engine->RunFor(0.25);
    ASSERT_TRUE(gameplay->isInputActivated);

    // Fifteen placements: cuts of a little over the perfect threshold on alternating sides, and
    // one perfect (the fourth). A cut narrows the tower by the offset; a perfect keeps the width.
    const float perfect = gameplay->perfectDist;
    int perfects = 0, cuts = 0;
    for (int block = 0; block < 15; ++block) {
        SCOPED_TRACE(block);
        auto* moving = gameplay->currentBlock.Get();
        const bool alongX = gameplay->xOrZ;
        auto sizeOf = [&](Engine::GameObject* g) {
            return alongX ? g->transform().localScale.x : g->transform().localScale.z;
        };
        const float before = sizeOf(gameplay->baseBlock.Get());
        const float wanted = block == 3 ? 0.0f : (block % 2 ? 1 : -1) * (perfect + 0.08f);
        const float offset = TapAt(wanted, block == 3 ? 0.01f : 0.015f);
        ASSERT_EQ(gameplay->baseBlock.Get(), moving) << "the block was placed";
        const float after = sizeOf(moving);
        if (std::abs(offset) < perfect - 0.03f) {
            ++perfects;
            EXPECT_FLOAT_EQ(after, before);
        } else if (std::abs(offset) > perfect + 0.03f) {
            ++cuts;
            EXPECT_NEAR(after, before - std::abs(offset), 0.03f);
        }
        if (block == 9) {
            engine->RunFor(0.3); // the camera rises, the cut piece falls
            Shot("minigame-tower.png");
        }
    }
    EXPECT_EQ(ScoreAndCashManager::Instance()->currentScore, 15);
    EXPECT_GE(perfects, 1);
    EXPECT_GE(cuts, 12);

    // A miss: wait until the block is well past the tower's edge.
    for (int frame = 0; frame < 4000 && std::abs(Offset()) < 3.2f; ++frame)
        engine->Step(1.0f / 120.0f);
    log.clear();
    tapPending = true;
    engine->Step();
    engine->Step();
    // The first miss offers a continue; declining it ends the game.
    ASSERT_TRUE(Shown("ContinueGame"));
    Press("ContinueGame/NoThanksButton");
    engine->Step();
    ASSERT_TRUE(Shown("GameOver"));
    EXPECT_FALSE(gameplay->isGameRunning);
    EXPECT_EQ(Find("GameOver/Card/Score/Text")->GetComponent<Engine::Text>()->text(), "15");
    EXPECT_EQ(PlayerData::Instance().highScore, 15);
    EXPECT_EQ(PlayerData::Instance().cash, 101); // one coin at 10 points
    // Saved at once.
    PlayerData::Forget();
    PlayerData::Create();
    EXPECT_EQ(PlayerData::Instance().highScore, 15);

    ASSERT_TRUE(PumpUntil(
        [&] {
            for (auto& line : log)
                if (line.find("gameachievement/create") != std::string::npos) return true;
            return false;
        },
        10));
    ASSERT_TRUE(PumpUntil(
        [&] { return std::find(log.begin(), log.end(), "Call completed with status 200") != log.end(); },
        10));
    engine->RunFor(1.5); // the camera zooms out over the whole tower
    Shot("minigame-game-over.png");

    Press("GameOver/BackToAppButton");
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    EXPECT_EQ(GameManager::Instance(), nullptr);
}

} // namespace
