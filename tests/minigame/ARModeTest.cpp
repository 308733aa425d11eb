// The minigame's AR mode on the headless engine: the scene as the app builds it, its AR camera
// the desktop tracker on the real recogniser over a synthetic view of a printed marker.
#include "FakeCameraService.h"
#include "MinigameSceneTest.h"
#include "PictureConversions.h"
#include "PumpUntil.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/storage/Paths.h"
#include "engine/tracking/ARSession.h"
#include "engine/tracking/DesktopImageTracker.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/SyntheticScenery.h"
#include "engine/ui/Button.h"

#include "minigame/GameManager.h"
#include "minigame/GameMode.h"
#include "minigame/GameplayController.h"
#include "minigame/PlayerData.h"
#include "minigame/UIManager.h"
#include "minigame/kit/ObjectPooler.h"
#include "scenes/MinigameScene.h"
#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <filesystem>

using namespace Zentrel::Minigame;
using Zentrel::Framework::Data::SavedData;
namespace fs = std::filesystem;

namespace {

// None gives the scene no tracker factory at all, and NoDevice gives a tracker without a camera.
// EmptyTable has a working camera whose view holds no marker, so no surface is found.
enum class Camera { None, NoDevice, Marker, EmptyTable };

// Used both as what the camera sees and as the reference picture to look for, so the recogniser
// has a true match to find.
cv::Mat MarkerPicture() {
    return Engine::SyntheticScenery::Marker({400, 300}, 205);
}

class ARModeTest : public ZentrelTest::MinigameSceneTest {
protected:
    // Builds the minigame scene with the chosen camera and leaves its GameMode in mode. It has to
    // return void, because ASSERT_TRUE leaves a failing function with a plain return. It may be
    // called again in one test: mode then points into the newly loaded scene.
    void Load(Camera kind) {
        GameMode::TrackerFactory factory;
        if (kind != Camera::None)
            factory = [kind](Engine::GameObject& host) -> Engine::ImageTracker* {
                std::unique_ptr<Engine::CameraService> camera;
                if (kind != Camera::NoDevice)
                    camera = std::make_unique<Engine::FakeCameraService>(
                        std::make_unique<Engine::SyntheticCameraSource>(
                            kind == Camera::Marker ? MarkerPicture() : cv::Mat()));
                // Loaded on the first call and then shared by the trackers made later in the same
                // process.
                static Engine::VocabularyPtr vocabulary =
                    Engine::MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR).value();
                auto* tracker = host.AddComponent<Engine::DesktopImageTracker>(std::move(camera), vocabulary);
                auto library = tracker->CreateRuntimeLibrary();
                library->ScheduleAddImageJob(ZentrelTest::TextureOf(MarkerPicture()), "p", 0.15f);
                tracker->SetReferenceLibrary(library);
                return tracker;
            };
        // The factory is captured by value, because the scene builder is handed to the engine and
        // can run after this function's locals are gone.
        engine.scenes().Register(Zentrel::Scenes::MinigameScene::Name, [factory](Engine::Scene& s) {
            Zentrel::Scenes::MinigameScene::Build(s, factory);
        });
        engine.LoadScene(Zentrel::Scenes::MinigameScene::Name);
        engine.Step();
        mode = GameManager::Instance()->gameMode.Get();
        ASSERT_TRUE(mode);
    }

    Engine::GameObject* Stack() { return Root("Stack"); }

    // In AR mode, once the tower stands on the marker.
    void SwitchToARAndFindTheSurface() {
        // The button does not show at once, so the helper keeps the engine going until it does.
        // Pressing it hides the tower until the marker is recognised, which again takes some
        // frames.
        ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return Shown("HomeScreen/ARButton"); }));
        Press("HomeScreen/ARButton");
        ASSERT_TRUE(mode->isARModeOn);
        EXPECT_FALSE(Stack()->IsActiveSelf()); // nothing found yet
        ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return Stack()->IsActiveSelf(); }));
    }

    // The tower's foot on the screen, against the centre of the view.
    float OffCentre() {
        // The synthetic view is centred on the marker, so a tower standing on it should project
        // close to the middle. The result is a distance in pixels.
        const Engine::Vector3 s = mode->arCamera->WorldToScreenPoint(Stack()->transform().position());
        const Engine::Rect r = mode->arCamera->pixelRect();
        return (Engine::Vector2{s.x, s.y} - Engine::Vector2{r.width / 2, r.height / 2}).Length();
    }

    GameMode* mode = nullptr;
};

TEST_F(ARModeTest, WithoutACameraTheARButtonStaysHiddenAndTheNormalModeIsUntouched) {
    // Both ways of having no camera must look the same to the player, so one body checks them in
    // turn and loads the scene anew for each.
    for (Camera kind : {Camera::None, Camera::NoDevice}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Load(kind);
        const Engine::Vector3 stackAt = Stack()->transform().position();
        engine.RunFor(0.5);
        EXPECT_FALSE(Shown("HomeScreen/ARButton"));
        EXPECT_FALSE(Root("AR Session"));
        EXPECT_FALSE(Root("AR Session Origins"));
        EXPECT_FALSE(mode->arCamera);
        EXPECT_TRUE(Root("Main Camera")->IsActiveSelf());
        EXPECT_TRUE(Stack()->IsActiveSelf());
        EXPECT_EQ(Stack()->transform().position(), stackAt);
        EXPECT_EQ(Engine::Light::Main()->shadows, Engine::Light::Shadows::None);
        Press("HomeScreen/StartButton");
        EXPECT_EQ(GameManager::Instance()->phase(), GameManager::Phase::Running);
    }
}

TEST_F(ARModeTest, InARModeTheTowerStandsOnTheMarkerFacingTheCameraAndFollowsTheView) {
    Load(Camera::Marker);
    const Engine::Vector3 framed = Stack()->transform().position();
    SwitchToARAndFindTheSurface();
    EXPECT_FALSE(Root("Main Camera")->IsActiveSelf());
    EXPECT_TRUE(Root("AR Session")->IsActiveSelf());
    EXPECT_TRUE(Root("MaskPlane")->IsActiveSelf());
    EXPECT_EQ(mode->session()->state(), Engine::ARSessionState::SessionTracking);
    EXPECT_EQ(Engine::Light::Main()->shadows, Engine::Light::Shadows::Soft);
    EXPECT_NEAR(Root("AR Session Origins")->transform().localScale.x, mode->AROriginScale(), 1e-4f);
    engine.Step(1.0f / 60);
    // Over the camera's picture every text has a plate under it; in the normal mode's sky none.
    const char* backed[] = {"HomeScreen/Title",
                            "HomeScreen/BestScore",
                            "HomeScreen/TapToStart",
                            "HomeScreen/SurfaceNotFound",
                            "HUD/Score",
                            "HUD/Coins",
                            "HUD/CoinsLabel"};
    for (const char* label : backed)
        EXPECT_TRUE(Find(std::string(label) + "/ARBacking")->IsActiveSelf()) << label;

    // Run twice, a second apart, because the view moves: the tower has to hold its place on the
    // marker at both moments.
    auto check = [&] {
        EXPECT_LT(OffCentre(), 2.0f);
        // On the marker's face, with the mask plane at its foot.
        EXPECT_NEAR(Stack()->transform().position().y, 0, 1e-3f);
        EXPECT_LT((Root("MaskPlane")->transform().position() - Stack()->transform().position()).Length(),
                  1e-4f);
        // A corner towards the camera: 45 degrees back, the tower looks at it along the ground.
        const Engine::Vector3 camera = mode->arCamera->transform().position();
        const Engine::Vector3 p = Stack()->transform().position();
        // The height is left out, so only the direction along the ground counts. A dot product
        // above 0.98 lets the tower be turned at most some 11 degrees away from the camera.
        const Engine::Vector3 towards = Engine::Vector3{camera.x - p.x, 0, camera.z - p.z}.Normalized();
        const Engine::Vector3 facing =
            (Stack()->transform().rotation() * Engine::Quaternion::Euler(0, 45, 0)) *
            Engine::Vector3::Forward();
        EXPECT_GT(Engine::Vector3::Dot(facing, towards), 0.98f);
        EXPECT_TRUE(Shown("HomeScreen/TapToStart"));
        EXPECT_FALSE(Shown("HomeScreen/SurfaceNotFound"));
    };
    check();
    const Engine::Vector3 first = Stack()->transform().position();
    ASSERT_TRUE(ZentrelTest::RunAlongsideJobs(1.0));
    check();
    // Shows that the view did move and the tower went with it; in a still view the two checks
    // would prove nothing about following.
    EXPECT_GT((Stack()->transform().position() - first).Length(), 0.05f);

    // Back to the normal mode: the tower upright where the scene's camera frames it, no shadows.
    Press("HomeScreen/ARButton");
    EXPECT_FALSE(mode->isARModeOn);
    EXPECT_EQ(Stack()->transform().position(), framed);
    auto* normal = Root("Main Camera")->GetComponent<Engine::Camera>();
    const Engine::Vector3 seen = normal->WorldToScreenPoint(Stack()->transform().position());
    // Within 5 per cent of the view's width from its middle; the height on the screen is not
    // checked.
    EXPECT_LT(std::abs(seen.x - normal->pixelRect().width / 2), normal->pixelRect().width * 0.05f);
    EXPECT_TRUE(Stack()->IsActiveSelf());
    EXPECT_TRUE(Root("Main Camera")->IsActiveSelf());
    EXPECT_FALSE(Root("AR Session")->IsActiveSelf());
    EXPECT_EQ(mode->session()->state(), Engine::ARSessionState::Ready);
    EXPECT_EQ(Engine::Light::Main()->shadows, Engine::Light::Shadows::None);
    for (const char* label : backed)
        EXPECT_FALSE(Find(std::string(label) + "/ARBacking")->IsActiveSelf()) << label;
}

TEST_F(ARModeTest, WithNoSurfaceInViewTheHintShowsAndTheStartIsRefused) {
    Load(Camera::EmptyTable);
    ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return Shown("HomeScreen/ARButton"); }));
    Press("HomeScreen/ARButton");
    // There is nothing to wait for here, since no surface will turn up, so the engine simply runs
    // for half a second.
    engine.RunFor(0.5);
    EXPECT_FALSE(Stack()->IsActiveSelf());
    EXPECT_TRUE(Shown("HomeScreen/SurfaceNotFound"));
    EXPECT_FALSE(Shown("HomeScreen/TapToStart"));
    Press("HomeScreen/StartButton");
    EXPECT_EQ(GameManager::Instance()->phase(), GameManager::Phase::Prepared);
    // The refused start leaves the mode enabled; a game that does start turns it off, as the test
    // of a full game below expects.
    EXPECT_TRUE(mode->IsEnabled());
    // Switching back shows the tower, and the start works again.
    Press("HomeScreen/ARButton");
    EXPECT_TRUE(Stack()->IsActiveSelf());
    EXPECT_TRUE(Shown("HomeScreen/TapToStart"));
    Press("HomeScreen/StartButton");
    EXPECT_EQ(GameManager::Instance()->phase(), GameManager::Phase::Running);
}

TEST_F(ARModeTest, TheTowerSinksABlockPerBlockAfterTheTenthRisesBackAfterTheMissAndPiecesFallAway) {
    Load(Camera::Marker);
    SwitchToARAndFindTheSurface();
    // Without an offer to continue, the miss below leads directly to the Over phase.
    G()->offerContinue = false;
    Press("HomeScreen/StartButton");
    ASSERT_EQ(GameManager::Instance()->phase(), GameManager::Phase::Running);
    EXPECT_FALSE(mode->IsEnabled());
    EXPECT_TRUE(G()->isARModeOn);
    ASSERT_TRUE(ZentrelTest::RunAlongsideJobs(0.25));
    // Taken once the game runs and the mode is disabled, since before that the mode still places
    // the tower on the marker and the position would change with the view.
    const Engine::Vector3 start = Stack()->transform().position();
    const float block = G()->yOffset;

    // Blocks 2 to 10: the tower stays put (the game holds it, not the surface).
    for (int i = 0; i < 9; ++i)
        PlaceAt(0);
    ASSERT_TRUE(ZentrelTest::RunAlongsideJobs(1));
    // Nine were placed and ten are counted, because the first block is there when the game starts.
    EXPECT_EQ(G()->blockCount, 10);
    EXPECT_NEAR(Stack()->transform().position().y, start.y, 1e-4f);
    // The 11th and the 12th each lower it by a block.
    PlaceAt(0);
    ASSERT_TRUE(ZentrelTest::RunAlongsideJobs(1));
    EXPECT_NEAR(Stack()->transform().position().y, start.y - block, 1e-3f);
    PlaceAt(0.3f); // a cut: its piece falls
    ASSERT_TRUE(ZentrelTest::RunAlongsideJobs(1));
    // With twelve blocks the tower has sunk by 12 - 10 = 2 block heights.
    EXPECT_NEAR(Stack()->transform().position().y, start.y - 2 * block, 1e-3f);

    auto* pooler = G()->objectPooler.Get();
    Engine::GameObject* piece = nullptr;
    // itemsToPool and pooledItemsList run in parallel, so index i gives the name and the objects
    // of one kind. Pooled objects in use are the active ones; if several were active, the last
    // would be taken.
    for (std::size_t i = 0; i < pooler->itemsToPool.size(); ++i)
        if (pooler->itemsToPool[i].itemName == "leftoverBlock")
            for (auto& g : pooler->pooledItemsList[i])
                if (g && g->IsActiveSelf()) piece = g.Get();
    ASSERT_TRUE(piece);
    EXPECT_FALSE(piece->GetComponent<Engine::Rigidbody>()->isKinematic);

    // The miss: the tower rises back to where the game started.
    PlaceAt(100);
    // At an offset of 100 nothing overlaps the block below, so this is a miss and not a cut as
    // with 0.3.
    EXPECT_EQ(GameManager::Instance()->phase(), GameManager::Phase::Over);
    ASSERT_TRUE(ZentrelTest::RunAlongsideJobs(3));
    EXPECT_LT((Stack()->transform().position() - start).Length(), 1e-2f);

    // The piece has let go of the tower and fallen far below the surface: switched off.
    EXPECT_EQ(piece->transform().parent(), nullptr);
    EXPECT_FALSE(piece->IsActiveSelf());

    // The next game's preparation: the tower follows the surface again.
    GameManager::Instance()->InitGame();
    EXPECT_EQ(G()->blockCount, 0);
    EXPECT_TRUE(mode->IsEnabled());
    // One step is needed for the enabled mode to put the tower back on the marker.
    engine.Step(1.0f / 60);
    EXPECT_LT(OffCentre(), 2.0f);
}

} // namespace
