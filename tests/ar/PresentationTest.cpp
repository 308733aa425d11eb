// The presentation players on the headless engine with the fake tracker and the fake video
// decoder, time stepped exactly: the flight, the fade, each asset for its duration, reset, the
// marker's moves and losses; and the single-screen player.
#include "FakeImageTracker.h"
#include "FakeVideoDecoder.h"
#include "ar/ARImagesManager.h"
#include "ar/ARPresentationManager.h"
#include "ar/ARPresentationManagerNew.h"
#include "ar/AutoRotate.h"
#include "ar/PresentationScreenTarget.h"
#include "ar/TrackedAugmentedImagesController.h"
#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/media/AudioClip.h"
#include "engine/storage/Paths.h"
#include "engine/ui/UiBuilder.h"
#include "localisation/LocalisationManager.h"
#include "localisation/UITranslate.h"
#include "scenes/PresentationPlayerBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Engine::Vector3;
using Vextan::Localisation::LocalisationManager;
using Zentrel::Framework::Data::AssetType;
using Zentrel::Framework::Data::Product;
using Zentrel::Framework::Data::ProductAsset;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::Managers::ARPresentationManager;
using Zentrel::Framework::Managers::ARPresentationManagerNew;
using Zentrel::Framework::Managers::AutoRotate;
using Zentrel::Framework::Managers::TrackedAugmentedImagesController;
using PlayerState = ARPresentationManagerNew::State;

// One frame at 60 per second. Tolerances are written as multiples of it, because a change can be
// observed only at a frame boundary.
constexpr float kDt = 1.0f / 60.0f;

// The bytes form a repeatable ramp that wraps at 256: index 36 holds 252 and index 37 holds 259 -
// 256 = 3. The picture is thus the same on each run without being a flat colour.
Engine::TexturePtr Picture(int w, int h, const std::string& name = "picture") {
    auto t = std::make_shared<Engine::Texture>(w, h, name);
    for (std::size_t i = 0; i < t->pixels().size(); ++i)
        t->pixels()[i] = static_cast<std::uint8_t>(i * 7);
    return t;
}

ProductAsset Asset(std::int32_t id, AssetType type, std::int32_t duration, std::string audio = {}) {
    ProductAsset a;
    a.id = id;
    a.type = type;
    a.duration = duration;
    // Read before the path is moved away on the next statement; afterwards the string's content
    // could not be relied on. An empty path means an asset without a sound track.
    a.hasAudio = !audio.empty();
    a.audioPath = std::move(audio);
    return a;
}

// Compares component by component, so the tolerance is a box and not a distance. A NaN in either
// vector makes the result false.
bool Near(Vector3 a, Vector3 b, float eps = 1e-3f) {
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

// What was on screen, frame by frame: the asset id (or -1) and the player's state.
struct Sample {
    double time;
    int asset;
    PlayerState state;
};

// For each asset id: the engine times it was first and last seen on screen.
std::map<int, std::pair<double, double>> Spans(const std::vector<Sample>& samples) {
    std::map<int, std::pair<double, double>> spans;
    for (const auto& s : samples) {
        // Negative ids mark frames with nothing on screen; an id of 0 would still count as an
        // asset.
        if (s.asset < 0) continue;
        // The first sighting sets both ends and later ones move only the second, so a gap between
        // sightings is not noticed. An asset seen for a single frame has equal ends, which is why
        // callers add one frame to get the time on screen.
        auto [it, fresh] = spans.try_emplace(s.asset, s.time, s.time);
        if (!fresh) it->second.second = s.time;
    }
    return spans;
}

class PresentationTest : public ::testing::Test {
protected:
    // The last argument 0 leaves a driver already chosen in the environment alone. It runs once
    // per suite, before the first engine is created, so the tests need no sound device.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

    void SetUp() override {
        engine = std::make_unique<Engine::Engine>();
        decoder = &engine->services().Set<Engine::VideoDecoder>(std::make_unique<Engine::FakeVideoDecoder>());
        Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
        LocalisationManager::LoadDicionary("Localisation/", "en-GB");
        logListener =
            Engine::Log::Listen([this](Engine::LogLevel, const std::string& line) { log.push_back(line); });
        sceneChanges = 0;
        changeObserver = Engine::MessageBus::Instance().Subscribe<std::string>(
            Vextan::Framework::MessageType::ChangeScene, [this](const std::string& name) {
                if (name == "Main-New") ++sceneChanges;
            });
        SavedData::AssetImages()[1] = Picture(64, 32, "one");
        SavedData::AssetImages()[3] = Picture(32, 32, "three");
        SavedData::AssetVideos()[2] = "/videos/2.mp4";
        auto clip = Engine::AudioClip::FromPcm(std::vector<std::uint8_t>(44100 * 4 * 2));
        ASSERT_TRUE(clip) << clip.error();
        SavedData::AssetAudios()["a.mp3"] = *clip;
    }

    void TearDown() override {
        // The callbacks write to members of this fixture, so they are released first and messages
        // sent while the engine shuts down are not recorded. The raw pointers to player, tracker
        // and target keep their old values until BuildScanner assigns new ones.
        changeObserver.Reset();
        logListener.Reset();
        engine.reset();
    }

    // The scanner's pieces the player needs: camera with the screen target, tracker with two
    // products' markers (7 is 20 × 10 cm), the reset button, and the Heart player.
    void BuildScanner(std::vector<ProductAsset> assets) {
        Product product;
        product.id = 7;
        product.title = "Honey";
        product.description = "From the hills";
        product.presentationTemplate = 3;
        product.productAssets = std::move(assets);
        SavedData::Product() = product;

        auto* camera = Engine::GameObject::Create("AR Camera");
        target = Engine::GameObject::Create("ScreenTarget", camera);
        target->transform().localPosition = {0, 0, 4};
        tracker = Engine::GameObject::Create("Session")->AddComponent<Engine::FakeImageTracker>();
        auto library = tracker->CreateRuntimeLibrary();
        library->ScheduleAddImageJob(Picture(100, 50), "7", 0.2f);
        library->ScheduleAddImageJob(Picture(80, 80), "8", 0.1f);
        engine->jobs().WaitIdle();
        engine->Step(kDt);
        tracker->SetReferenceLibrary(library);
        auto* canvas = Engine::UiBuilder::MakeCanvas("Canvas");
        reset = Engine::UiBuilder::MakeButton(&canvas->gameObject(), "ResetButton", "x", {100, 100});
        // The scanner's hint under the player; its manager is not running here, only asked to show it.
        auto* hintBox = Engine::UiBuilder::Box(&canvas->gameObject(), "Hint", {800, 100});
        playHint = Engine::UiBuilder::Label(hintBox, "PlayHint", "PLAY-HINT");
        playHint->gameObject().AddComponent<Vextan::Localisation::UITranslate>();
        playHint->gameObject().SetActive(false);
        auto* scannerObject = Engine::GameObject::Create("Scanner");
        scannerObject->SetActive(false);
        auto* images = scannerObject->AddComponent<Zentrel::Framework::Managers::ARImagesManager>();
        images->m_PlayHint = playHint;
        player = Zentrel::Scenes::PresentationPlayerBuilder::Build(nullptr, 3, target, reset, images);
        player->gameObject().SetActive(false);
        auto* controller = tracker->gameObject().AddComponent<TrackedAugmentedImagesController>();
        controller->m_TrackedImageManager = tracker;
        controller->m_ARPresentationHeart = player;
        controller->SetEnabled(false);
        controller->SetEnabled(true);
    }

    // Searches the live list on each call, so it returns null once the tracker has dropped the
    // image. The test of a lost marker relies on that to tell dropped from briefly hidden.
    Engine::TrackedImage* Marker(const std::string& name) {
        for (auto* t : tracker->trackables())
            if (t->referenceImageName() == name) return t;
        return nullptr;
    }

    // Detection, set-up on the marker, then activation when the media are in: Ready.
    void ToReady() {
        tracker->Show("7", markerAt);
        Step();
        auto* marker = Marker("7");
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(marker);
        Note();
        player->Setup(marker, &marker->transform());
        // No frame passes between Setup and activation, so the state is noted by hand; the next
        // Step could find the player already in Ready and SetUp would be missing from the list.
        Note();
        player->gameObject().SetActive(true);
        Step();
    }

    // The sample is taken after the frame, so it holds what that frame left on screen. With player
    // null, as after its destruction, nothing is recorded.
    void Step() {
        engine->Step(kDt);
        if (auto* a = player ? player->currentAsset() : nullptr)
            samples.push_back({Engine::Time::time(), a->id, player->state()});
        else if (player)
            samples.push_back({Engine::Time::time(), -1, player->state()});
        Note();
    }
    // Equal neighbours are merged, so the list holds the order of states and not their length:
    // Waiting, Waiting, SetUp is stored as Waiting, SetUp.
    void Note() {
        if (player && (states.empty() || states.back() != player->state())) states.push_back(player->state());
    }
    // Runs whole frames until the time is reached, so it may overshoot by part of a frame. The
    // small slack keeps accumulated rounding from adding a frame: 0.1 s is meant to be 6 frames,
    // not 7.
    void RunFor(double seconds) {
        const double end = Engine::Time::time() + seconds;
        while (Engine::Time::time() + 1e-9 < end)
            Step();
    }
    // The time is read before the click, as the flight starts from it. Hiding the reset button
    // first makes its later appearance the player's own doing.
    void Start() {
        startedAt = Engine::Time::time();
        reset->gameObject().SetActive(false);
        player->m_StartButton->onClick.Invoke();
    }
    // A null graphic counts as not shown, and an inactive parent hides an active child.
    // Transparency is not looked at.
    bool Shown(const Engine::Graphic* g) const { return g && g->gameObject().IsActiveInHierarchy(); }

    std::unique_ptr<Engine::Engine> engine;
    Engine::FakeVideoDecoder* decoder = nullptr;
    Engine::FakeImageTracker* tracker = nullptr;
    Engine::GameObject* target = nullptr;
    Engine::Button* reset = nullptr;
    Engine::Text* playHint = nullptr;
    ARPresentationManagerNew* player = nullptr;
    // Where marker 7 is taken to be. Tests change it before showing the marker again, then use it
    // as the place where the player should rest.
    Vector3 markerAt{0.05f, -0.02f, 0.4f};
    std::vector<Sample> samples;
    std::vector<PlayerState> states;
    std::vector<std::string> log;
    double startedAt = 0;
    int sceneChanges = 0;
    Engine::Subscription logListener, changeObserver;
};

TEST_F(PresentationTest, FliesLandsFadesAndShowsEachAssetForItsDuration) {
    BuildScanner({Asset(1, AssetType::image, 5), Asset(2, AssetType::video, 0, "a.mp3"),
                  Asset(3, AssetType::image, 1)});
    ToReady();
    EXPECT_TRUE(Near(player->transform().position(), markerAt));
    EXPECT_NEAR(player->transform().localScale.x, 0.05f, 1e-4f); // the smaller half-extent
    Start();
    EXPECT_FALSE(player->m_StartButton->interactable);
    EXPECT_TRUE(reset->gameObject().IsActiveSelf());
    RunFor(1.0);
    // Half way there, half grown.
    const Vector3 mid = (markerAt + target->transform().position()) * 0.5f;
    EXPECT_TRUE(Near(player->transform().position(), mid, 0.05f));
    EXPECT_NEAR(player->transform().localScale.x, 0.525f, 0.02f);
    RunFor(1.05);
    // Landed on the target itself, and presenting.
    EXPECT_TRUE(Near(player->transform().position(), target->transform().position()));
    EXPECT_NEAR(player->transform().localScale.x, 1.0f, 1e-5f);
    EXPECT_TRUE(player->m_NewUIPanel->IsActiveSelf());
    EXPECT_EQ(player->m_Title->text(), "Honey");
    EXPECT_EQ(player->m_Description->text(), "From the hills");
    EXPECT_NEAR(player->m_ARPresentationCanvasGroup->alpha, 1.0f, 1e-6f);
    RunFor(0.3); // 0.1 s hold, then half of the 0.5 s fade
    EXPECT_NEAR(player->m_ARPresentationCanvasGroup->alpha, 0.5f, 0.1f);
    RunFor(0.4);
    EXPECT_EQ(player->m_ARPresentationCanvasGroup->alpha, 0.0f);
    // One footer mark per asset, the first one's solid.
    std::vector<float> marks;
    for (auto& mark : player->m_PageMarks)
        marks.push_back(mark->gameObject().IsActiveSelf() ? mark->color.a : -1);
    EXPECT_EQ(marks, (std::vector<float>{1.0f, 0.3f, 0.3f, -1, -1}));
    EXPECT_FALSE(playHint->gameObject().IsActiveSelf());
    RunFor(5.2);
    // The picture after the video: the video's last picture is not left on screen.
    ASSERT_TRUE(player->currentAsset());
    EXPECT_EQ(player->currentAsset()->id, 3);
    EXPECT_TRUE(Shown(player->m_Image.Get()));
    EXPECT_FALSE(Shown(player->m_Video.Get()));
    EXPECT_EQ(player->m_PageMarks[2]->color.a, 1.0f);
    EXPECT_EQ(player->m_PageMarks[0]->color.a, 0.3f);
    RunFor(2.8);
    // Over by itself, and said so where the hint to play was.
    EXPECT_TRUE(playHint->gameObject().IsActiveSelf());
    EXPECT_EQ(playHint->text(), "The presentation has ended. Tap play to watch it again.");

    // The table: flight 2 s, then 5 s, one frame for duration 0, 1 s, then back at rest.
    const auto spans = Spans(samples);
    ASSERT_EQ(spans.size(), 3u);
    const double first = startedAt + 2.0;
    const double tol = 1.5 * kDt;
    EXPECT_NEAR(spans.at(1).first, first, tol);
    EXPECT_NEAR(spans.at(1).second + kDt, first + 5, tol);
    EXPECT_NEAR(spans.at(2).first, first + 5, tol);
    EXPECT_NEAR(spans.at(2).second, spans.at(2).first, 1e-9); // duration 0: a single frame
    EXPECT_NEAR(spans.at(3).second + kDt, spans.at(3).first + 1, tol);
    const std::vector<PlayerState> expected{PlayerState::Waiting,    PlayerState::SetUp,
                                            PlayerState::Ready,      PlayerState::Flying,
                                            PlayerState::Presenting, PlayerState::Ready};
    EXPECT_EQ(states, expected);
    EXPECT_TRUE(Near(player->transform().position(), markerAt));
    EXPECT_NEAR(player->transform().localScale.x, 0.05f, 1e-4f);
    EXPECT_TRUE(player->m_StartButton->interactable);
    EXPECT_FALSE(reset->gameObject().IsActiveSelf());
    EXPECT_FALSE(player->m_NewUIPanel->IsActiveSelf());
    EXPECT_EQ(player->m_ARPresentationCanvasGroup->alpha, 1.0f);
    EXPECT_TRUE(player->m_AudioSource->mute);
    EXPECT_EQ(decoder->opened, std::vector<std::string>{"/videos/2.mp4"});

    // Start again: from the first asset. Reset, the hint is the usual one again.
    samples.clear();
    Start();
    EXPECT_FALSE(playHint->gameObject().IsActiveSelf());
    RunFor(2.2);
    ASSERT_TRUE(player->currentAsset());
    EXPECT_EQ(player->currentAsset()->id, 1);
    EXPECT_EQ(player->m_PageMarks[0]->color.a, 1.0f);
    reset->onClick.Invoke();
    EXPECT_TRUE(playHint->gameObject().IsActiveSelf());
    EXPECT_EQ(playHint->text(), LocalisationManager::T("PLAY-HINT"));
}

TEST_F(PresentationTest, ResetInEveryStateReturnsToTheMarkerAndCancelsWhatRuns) {
    struct Case {
        const char* name;
        double at; // seconds after start
        PlayerState state;
    };
    // The times fall inside the phases: the flight lasts until 2 s, the fade runs from 2.1 to 2.6
    // s, and the video follows the one-second picture, from 3 to 8 s.
    for (const Case c :
         {Case{"flying", 1.0, PlayerState::Flying}, Case{"fading", 2.2, PlayerState::Presenting},
          Case{"video with sound", 4.0, PlayerState::Presenting}}) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once, so each round first takes that down. The
        // SetUp of the last round is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        BuildScanner({Asset(1, AssetType::image, 1), Asset(2, AssetType::video, 5, "a.mp3")});
        ToReady();
        Start();
        RunFor(c.at);
        ASSERT_EQ(player->state(), c.state);
        // The checks that follow run without a frame in between, so the reset has to finish within
        // the press.
        reset->Press();
        EXPECT_EQ(player->state(), PlayerState::Ready);
        EXPECT_TRUE(Near(player->transform().position(), markerAt));
        EXPECT_NEAR(player->transform().localScale.x, 0.05f, 1e-4f);
        EXPECT_FALSE(player->m_VideoPlayer->IsPlaying());
        EXPECT_FALSE(player->m_AudioSource->IsPlaying());
        EXPECT_FALSE(Shown(player->m_Image.Get()));
        EXPECT_FALSE(Shown(player->m_Video.Get()));
        EXPECT_EQ(player->m_ARPresentationCanvasGroup->alpha, 1.0f);
        EXPECT_FALSE(reset->gameObject().IsActiveSelf());
        // Nothing started before the reset comes back later.
        samples.clear();
        // A full presentation is 2 + 1 + 5 = 8 s, so a timer or a queued asset that survived the
        // reset would show itself within this time.
        RunFor(8);
        EXPECT_TRUE(Spans(samples).empty());
        EXPECT_EQ(player->state(), PlayerState::Ready);
        EXPECT_TRUE(Near(player->transform().position(), markerAt));
    }
}

// The reset button lives on the scanner's canvas, not under the player: once the player is gone
// a press must reach nothing of it (it used to call into the destroyed player).
TEST_F(PresentationTest, AGonePlayerLeavesNothingOnTheSharedResetButton) {
    BuildScanner({Asset(1, AssetType::image, 1)});
    ToReady();
    // Establishes that the player did register, otherwise the count of 0 further down would prove
    // nothing.
    ASSERT_EQ(reset->onClick.listenerCount(), 1u);
    Engine::Destroy(&player->gameObject());
    // Cleared before the next Step, which would otherwise read the destroyed player.
    player = nullptr;
    Step();
    EXPECT_EQ(reset->onClick.listenerCount(), 0u);
    // The button is switched on because the player's reset hides it: still being on after the
    // press shows that no such handler ran.
    reset->gameObject().SetActive(true);
    reset->Press();
    Step();
    EXPECT_TRUE(reset->gameObject().IsActiveSelf()); // nobody hid it
}

TEST_F(PresentationTest, FollowsOnlyItsOwnMarkerAndHidesWhileItIsLost) {
    BuildScanner({Asset(1, AssetType::image, 3)});
    ToReady();
    // Another product's marker, moving about, does not pull the player.
    tracker->Show("8", {-0.1f, 0.1f, 0.5f});
    RunFor(0.2);
    tracker->Show("8", {-0.12f, 0.1f, 0.5f});
    RunFor(0.2);
    EXPECT_TRUE(Near(player->transform().position(), markerAt));
    // Its own marker does.
    markerAt = {0.0f, 0.03f, 0.35f};
    tracker->Show("7", markerAt);
    RunFor(0.1);
    EXPECT_TRUE(Near(player->transform().position(), markerAt));

    // Briefly out of sight: it stays put and in view.
    tracker->Hide("7");
    // 0.2 s hidden is within the tracker's patience; together with the 0.6 s below it is not, and
    // Marker returns null by then.
    RunFor(0.2);
    EXPECT_TRUE(Near(player->transform().position(), markerAt));
    EXPECT_TRUE(player->m_ARPresentationCanvasGroup->gameObject().IsActiveSelf());
    // Lost: out of view, so it does not float where the product was.
    RunFor(0.6);
    EXPECT_FALSE(Marker("7"));
    EXPECT_FALSE(player->m_ARPresentationCanvasGroup->gameObject().IsActiveSelf());
    EXPECT_FALSE(player->m_AuraEffect->IsActiveSelf());
    // Found again elsewhere: back on it, and a presentation returns to the new place.
    markerAt = {-0.04f, 0.0f, 0.45f};
    tracker->Show("7", markerAt);
    RunFor(0.1);
    EXPECT_TRUE(player->m_ARPresentationCanvasGroup->gameObject().IsActiveSelf());
    EXPECT_TRUE(Near(player->transform().position(), markerAt));
    Start();
    // 2.5 s after the start: landed at 2 s, with the three-second picture on screen until 5 s, so
    // the marker moves while the player is away from it.
    RunFor(2.5);
    markerAt = {0.02f, 0.02f, 0.3f};
    tracker->Show("7", markerAt);
    RunFor(0.2);
    EXPECT_TRUE(Near(player->transform().position(), target->transform().position())); // not while away
    EXPECT_TRUE(Near(player->m_AuraEffect->transform().position(), markerAt));         // the aura stays on it
    // 5.7 s after the start, well past the end at 5 s.
    RunFor(3);
    EXPECT_EQ(player->state(), PlayerState::Ready);
    EXPECT_TRUE(Near(player->transform().position(), markerAt));
    // While the player was away the aura stayed on the marker by itself; it has to be the player's
    // child again to travel with it from now on.
    EXPECT_TRUE(player->m_AuraEffect->transform().parent() == &player->transform());
}

TEST_F(PresentationTest, AnEmptyListFinishesAtOnceAndMissingAssetsAreSkipped) {
    BuildScanner({});
    ToReady();
    Start();
    RunFor(2.0 + 2 * kDt);
    EXPECT_EQ(player->state(), PlayerState::Ready);
    EXPECT_TRUE(Spans(samples).empty());
    EXPECT_FALSE(player->m_MissingNotice->IsActiveSelf());
    TearDown();

    SetUp();
    SavedData::AssetImages().clear();
    BuildScanner({Asset(1, AssetType::image, 3, "a.mp3"), Asset(4, AssetType::model, 3),
                  Asset(2, AssetType::video, 2), Asset(5, AssetType::video, 2, "a.mp3")});
    SavedData::AssetVideos()[5] = "/videos/5.mp4";
    ToReady();
    Start();
    RunFor(2.0 + 2 * kDt);
    // Straight to the video: the failed picture and the model are left out, with a log line,
    // and the user is told of the picture (a model is never shown, so it is not missing).
    ASSERT_TRUE(player->currentAsset());
    EXPECT_EQ(player->currentAsset()->id, 2);
    EXPECT_TRUE(Shown(player->m_MissingNoticeText.Get()));
    EXPECT_EQ(player->m_MissingNoticeText->text(), LocalisationManager::T("PRESENTATION-ITEM-MISSING"));
    EXPECT_NE(std::find(log.begin(), log.end(), "Skipping asset 1: its picture did not arrive"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Skipping asset 4: 3D models are not part of a presentation"),
              log.end());
    EXPECT_FALSE(player->m_AudioSource->IsPlaying());
    // No sound track of its own: the video's sound plays.
    EXPECT_TRUE(player->m_VideoPlayer->playOwnAudio);
    EXPECT_TRUE(player->m_VideoPlayer->IsPlaying());
    EXPECT_TRUE(Shown(player->m_Video.Get()));
    EXPECT_NEAR(player->m_VideoAspectRatioFilter->aspectRatio, 64.0f / 36.0f, 1e-3f);
    RunFor(2);
    ASSERT_TRUE(player->currentAsset());
    EXPECT_EQ(player->currentAsset()->id, 5);
    // A sound track of its own: the video is silent and the track plays.
    EXPECT_FALSE(player->m_VideoPlayer->playOwnAudio);
    EXPECT_TRUE(player->m_AudioSource->IsPlaying());
    EXPECT_EQ(player->m_Video->texture.get(), player->m_VideoPlayer->targetTexture.get());
    const auto* texture = player->m_Video->texture.get();
    RunFor(2.2);
    EXPECT_EQ(player->state(), PlayerState::Ready);
    // One video texture a player, reused, and its pictures let go at the end.
    EXPECT_EQ(player->m_VideoPlayer->targetTexture.get(), texture);
    EXPECT_EQ(texture->pixels().size(), 0u);
}

TEST_F(PresentationTest, AutoRotateTurnsAboutTheAxisOfItsSpace) {
    auto* object = Engine::GameObject::Create("Spinner");
    object->transform().localRotation =
        Engine::Quaternion::AngleAxis(90, Vector3::Right()); // up now points +z
    auto* spin = object->AddComponent<AutoRotate>();
    spin->m_RotateAxis = AutoRotate::Axis::Up;
    spin->m_Speed = 90;
    for (const auto space : {AutoRotate::Space::Self, AutoRotate::Space::World}) {
        spin->m_Space = space;
        // Both rounds begin from the same rotation, otherwise the second would start from where
        // the first ended.
        object->transform().localRotation = Engine::Quaternion::AngleAxis(90, Vector3::Right());
        const Vector3 up = object->transform().up();
        // Sixty frames at 90 degrees a second make a quarter turn, large enough to tell the two
        // axes apart.
        for (int i = 0; i < 60; ++i)
            engine->Step(kDt);
        if (space == AutoRotate::Space::Self) {
            // About its own up: that axis stays where it was.
            EXPECT_TRUE(Near(object->transform().up(), up));
        } else {
            // About the world's up: its own up (along +z) swings round to +x.
            EXPECT_TRUE(Near(object->transform().up(), {1, 0, 0}, 1e-2f));
        }
    }
}

// No engine is needed, as the distance comes from a static function of its arguments. An aspect of
// 0 stands for one that is not known and is expected to give the result for 9:16.
TEST(PresentationScreenTargetTest, TheCardFillsItsShareOfTheViewWhateverTheCamera) {
    using Zentrel::Framework::Managers::PresentationScreenTarget;
    const Engine::Vector2 card{2.0f, 2.88f};
    for (const float fov : {60.0f, 38.0f, 75.0f})
        for (const float aspect : {9.0f / 16.0f, 3.0f / 4.0f, 0.0f}) {
            const float d = PresentationScreenTarget::DistanceFor(fov, aspect, card, 0.8f, 0.64f);
            // The factor turns half the angle into radians. For 60 degrees at 9:16 the card needs
            // a height of 2.88 / 0.64 = 4.5, while its width asks for just 2.5 / 0.5625 = 4.44.
            // The height decides, and the distance is 4.5 / (2 · 0.577) = 3.9.
            const float height = 2 * d * std::tan(fov * 3.14159265f / 360.0f);
            const float width = height * (aspect > 0 ? aspect : 9.0f / 16.0f);
            // The tighter of the two shares is met exactly, the other is not exceeded.
            EXPECT_LE(card.x / width, 0.8f + 1e-4f) << fov << " " << aspect;
            EXPECT_LE(card.y / height, 0.64f + 1e-4f) << fov << " " << aspect;
            // Without this check a camera placed far too far away would pass the two limits above.
            EXPECT_NEAR(std::max(card.x / width / 0.8f, card.y / height / 0.64f), 1.0f, 1e-4f);
        }
}

class SingleScreenTest : public PresentationTest {
protected:
    ARPresentationManager* Build() {
        auto* canvas = Engine::UiBuilder::MakeCanvas("Canvas");
        auto* root = &canvas->gameObject();
        auto* p = root->AddComponent<ARPresentationManager>();
        auto* image = Engine::UiBuilder::Panel(root, "Image");
        p->m_Image = image->AddComponent<Engine::Image>();
        auto* video = Engine::UiBuilder::Panel(root, "Video");
        p->m_Video = video->AddComponent<Engine::RawImage>();
        p->m_Title = Engine::UiBuilder::Label(root, "Title", "");
        p->m_MissingNotice = Engine::UiBuilder::Panel(root, "MissingNotice");
        p->m_MissingNoticeText = Engine::UiBuilder::Label(p->m_MissingNotice.Get(), "Text", "");
        p->m_AudioSource = root->AddComponent<Engine::AudioSource>();
        p->m_AudioSource->mute = true; // as the scanner's player leaves it
        p->m_VideoPlayer = root->AddComponent<Engine::VideoPlayer>();
        return p;
    }
    void Present(std::vector<ProductAsset> assets) {
        Product product;
        product.id = 9;
        product.title = "Olive oil";
        product.productAssets = std::move(assets);
        SavedData::Product() = product;
        single = Build();
    }
    std::map<int, std::pair<double, double>> Run(double seconds) {
        std::vector<Sample> seen;
        const double end = Engine::Time::time() + seconds;
        while (Engine::Time::time() + 1e-9 < end && sceneChanges == 0) {
            engine->Step(kDt);
            if (auto* a = single->currentAsset(); a && single->m_Started)
                seen.push_back({Engine::Time::time(), a->id, PlayerState::Presenting});
        }
        return Spans(seen);
    }
    ARPresentationManager* single = nullptr;
};

TEST_F(SingleScreenTest, TheFirstAssetStaysSevenSecondsLongerThenTheMainSceneLoads) {
    struct Case {
        std::vector<ProductAsset> assets;
        std::vector<double> shown;
    };
    // The first asset gets 5 + 7 = 12 s, the second its plain 3 s.
    for (const auto& c : {Case{{Asset(1, AssetType::image, 5)}, {12}},
                          Case{{Asset(1, AssetType::image, 5), Asset(3, AssetType::image, 3)}, {12, 3}}}) {
        SCOPED_TRACE(c.shown.size());
        TearDown();
        SetUp();
        Present(c.assets);
        const double begin = Engine::Time::time();
        const auto spans = Run(30);
        EXPECT_EQ(single->m_Title->text(), "Olive oil");
        ASSERT_EQ(spans.size(), c.shown.size());
        double total = 0;
        int i = 0;
        for (const auto& [id, span] : spans) {
            // The map is sorted by id, which matches the playing order because the ids rise along
            // the list; i pairs each span with its expected length.
            EXPECT_NEAR(span.second - span.first + kDt, c.shown[static_cast<std::size_t>(i++)], 1.5 * kDt)
                << id;
            total += c.shown[static_cast<std::size_t>(i - 1)];
        }
        EXPECT_EQ(sceneChanges, 1);
        // Two assets give 12 + 3 = 15 s in all, plus one frame.
        EXPECT_NEAR(Engine::Time::time() - begin, total + kDt, 2 * kDt);
    }
}

TEST_F(SingleScreenTest, StopsTheVideoBetweenAssetsUnmutesAndLeavesWithoutAProduct) {
    Present({Asset(2, AssetType::video, 1), Asset(6, AssetType::video, 1),
             Asset(1, AssetType::image, 2, "a.mp3"), Asset(8, AssetType::image, 1)});
    Run(8.1);
    ASSERT_TRUE(single->currentAsset());
    EXPECT_EQ(single->currentAsset()->id, 1);
    // Video 6 and picture 8 never arrived: the screen says how many items are left out.
    EXPECT_TRUE(single->m_MissingNotice->IsActiveSelf());
    EXPECT_EQ(single->m_MissingNoticeText->text(), "2 items of this presentation could not be shown.");
    EXPECT_FALSE(single->m_VideoPlayer->IsPlaying());
    EXPECT_TRUE(single->m_AudioSource->IsPlaying());
    EXPECT_FALSE(single->m_AudioSource->mute);
    TearDown();

    SetUp();
    single = Build();
    engine->Step(kDt);
    EXPECT_EQ(sceneChanges, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "There is no product to present"), log.end());
    TearDown();

    SetUp();
    Present({});
    Run(1);
    EXPECT_EQ(sceneChanges, 1);
}

} // namespace
