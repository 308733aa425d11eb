// A visit of the minigame in AR mode as a player makes it, on the whole app against the demo
// backend: signed in, the product's cached marker filmed by the synthetic camera and found by
// the recogniser, the switch to AR, twelve blocks on the marker, the miss and the game over,
// with screenshots of the tower on the product in the camera image.
#include "FakeCameraService.h"
#include "MinigameAppRun.h"
#include "PictureConversions.h"
#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tracking/ARSession.h"
#include "engine/tracking/DesktopImageTracker.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "minigame/GameManager.h"
#include "minigame/GameMode.h"
#include "minigame/GameplayController.h"
#include "minigame/ScoreAndCashManager.h"
#include "scenes/AppScenes.h"
#include "scenes/MinigameScene.h"
#include "scenes/StartupScene.h"

#include <opencv2/imgproc.hpp>

#include <filesystem>

using namespace Zentrel::Minigame;
using Zentrel::Framework::Data::SavedData;
using ZentrelTest::PumpUntil;
using ZentrelTest::RunAlongsideJobs;

namespace {

class ARRunTest : public ZentrelTest::MinigameAppRun {
protected:
    void StartWholeApp() {
        // The device camera: a synthetic view of the first product's cached marker, one new frame
        // per engine frame, recognised by the real recogniser.
        MinigameAppRun::StartWholeApp([](Engine::GameObject& host) -> Engine::ImageTracker* {
            const auto& product = SavedData::ProductInfos().front();
            const auto* marker = SavedData::ProductImages().find(std::to_string(product.productId));
            if (!marker || !*marker) return nullptr;
            auto camera =
                std::make_unique<Engine::FakeCameraService>(std::make_unique<Engine::SyntheticCameraSource>(
                    ZentrelTest::BgrOf(*(*marker)->Decode().value()), product.MarkerWidth * 0.01));
            static Engine::VocabularyPtr vocabulary =
                Engine::MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR).value();
            return host.AddComponent<Engine::DesktopImageTracker>(std::move(camera), vocabulary);
        });
    }
    void PlaceAt(float offset) {
        auto* g = GameplayController::Instance();
        auto& cur = g->currentBlock->transform().localPosition;
        auto base = g->baseBlock->transform().localPosition;
        (g->xOrZ ? cur.x : cur.z) = (g->xOrZ ? base.x : base.z) + offset;
        g->Tap();
    }
    // The tower's foot in the AR camera's view, in pixels from the view's centre.
    float FootOffCentre(GameMode& mode) {
        auto* stack = engine->activeScene().FindRoot("Stack");
        const Engine::Vector3 s = mode.arCamera->WorldToScreenPoint(stack->transform().position());
        const Engine::Rect r = mode.arCamera->pixelRect();
        return (Engine::Vector2{s.x, s.y} - Engine::Vector2{r.x + r.width / 2, r.y + r.height / 2}).Length();
    }
};

TEST_F(ARRunTest, TheMarkerIsFoundTheTowerStandsOnItTwelveBlocksAndGameOver) {
    StartBackend();
    StartWholeApp();
    ASSERT_NO_FATAL_FAILURE(SignInAndOpenTheFirstProductsGame());
    auto* mode = GameManager::Instance()->gameMode.Get();
    ASSERT_TRUE(mode);

    // The camera is there: the AR button appears; the switch looks for the marker.
    ASSERT_TRUE(PumpUntil([&] { return Shown("HomeScreen/ARButton"); }, 20));
    Press("HomeScreen/ARButton");
    ASSERT_TRUE(mode->isARModeOn);
    auto* stack = engine->activeScene().FindRoot("Stack");
    ASSERT_TRUE(PumpUntil([&] { return stack->IsActiveSelf(); }, 20)) << "the marker was never found";
    ASSERT_TRUE(RunAlongsideJobs(1.0)); // the fader clears
    ASSERT_TRUE(stack->IsActiveSelf());
    EXPECT_LT(FootOffCentre(*mode), 2.0f);
    Shot("minigame-ar-home.png", 1);

    Press("HomeScreen/StartButton");
    ASSERT_EQ(GameManager::Instance()->phase(), GameManager::Phase::Running);
    auto* gameplay = GameplayController::Instance();
    ASSERT_TRUE(RunAlongsideJobs(0.25));
    const Engine::Vector3 start = stack->transform().position();
    // Twelve blocks on the start block: the first is the start's; eleven placements more, cuts of
    // alternating sides and a few perfect ones.
    for (int block = 0; block < 11; ++block) {
        PlaceAt(block % 3 == 0 ? 0.0f : (block % 2 ? 0.18f : -0.18f));
        ASSERT_TRUE(RunAlongsideJobs(1.0)); // the lowering settles before the next block
    }
    EXPECT_EQ(gameplay->blockCount, 12);
    EXPECT_EQ(ScoreAndCashManager::Instance()->currentScore, 11);
    ASSERT_TRUE(RunAlongsideJobs(0.5));
    // Two blocks past the tenth: the tower has gone down by two blocks.
    EXPECT_NEAR(stack->transform().position().y, start.y - 2 * gameplay->yOffset, 1e-2f);
    Shot("minigame-ar-tower.png", 1);

    PlaceAt(100);
    engine->Step();
    ASSERT_TRUE(Shown("ContinueGame"));
    Press("ContinueGame/NoThanksButton");
    engine->Step();
    ASSERT_TRUE(Shown("GameOver"));
    ASSERT_TRUE(RunAlongsideJobs(3));
    EXPECT_LT((stack->transform().position() - start).Length(), 2e-2f);
    Shot("minigame-ar-game-over.png", 1);
}

} // namespace
