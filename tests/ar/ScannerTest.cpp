// The scanner scene on the headless engine with the fake tracker, against the demo backend over
// loopback: sign in, open the scanner from the menu, show a marker, and follow the product's
// download to Ready, or to a state the user can leave.
#include "AppOnBackend.h"
#include "BackendServer.h"
#include "DemoApp.h"
#include "DeviceFolders.h"
#include "FakeCameraService.h"
#include "FakeImageTracker.h"
#include "FaultyFolders.h"
#include "PictureConversions.h"
#include "PumpUntil.h"
#include "ar/ARImagesManager.h"
#include "ar/ARPresentationManager.h"
#include "core/AppEngine.h"
#include "core/AppSettings.h"
#include "core/SceneManager.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Camera.h"
#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/tracking/DesktopImageTracker.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "scenes/AppScenes.h"
#include "scenes/MainScene.h"
#include "scenes/ScannerScene.h"
#include "ui/panels/MainMenu.h"
#include "ui/widgets/DebugManager.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessageManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using Engine::FakeImageTracker;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessageManager;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::Managers::ARImagesManager;
using Zentrel::Framework::Managers::ARPresentationManager;
using Zentrel::Framework::UI::DebugManager;
using Zentrel::Framework::UI::LoadingScreenManager;
using Zentrel::Framework::UI::MainMenu;
using ZentrelTest::PumpAlongsideJobsUntil;
using ZentrelTest::PumpUntil;
using State = ARImagesManager::State;

namespace {

class ScannerTest : public ZentrelTest::AppOnBackend {
protected:
    void SetUp() override {
        AppOnBackend::SetUp();
        // With its level: a warning is told from the same words said as news.
        logListener = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& line) {
            log.push_back((level == Engine::LogLevel::Info      ? "I "
                           : level == Engine::LogLevel::Warning ? "W "
                                                                : "E ") +
                          line);
        });
    }

    void TearDown() override {
        // A check still held would keep its worker, and the engine's pool, from ever finishing.
        if (checks) checks->ReleaseAll();
        AppOnBackend::TearDown();
    }

    // The demo catalogue, or `products` in its place; the media are a copy the test may spoil.
    void StartBackendWithExtras(const nlohmann::json& products) {
        const fs::path extra = dir / "extra";
        extras = &extra;
        StartBackend(&products);
        extras = nullptr;
    }
    void StartBackend(const nlohmann::json* products = nullptr) {
        const fs::path seedDir = fs::path(ZENTREL_SOURCE_DIR) / "tools/backend/seed";
        media = dir / "media";
        // A restart after an outage finds its media where they were.
        if (!fs::exists(media)) fs::copy(seedDir / "media", media, fs::copy_options::recursive);
        auto o = DemoBackendOptions();
        o.port = port;
        o.generatedProducts = generatedProducts;
        o.mediaDir = media;
        if (extras)
            fs::copy(*extras, media, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        if (products) {
            std::ifstream in(seedDir / "catalogue.json");
            auto seed = nlohmann::json::parse(in);
            seed["products"] = *products;
            o.seedFile = dir / "catalogue.json";
            std::ofstream(o.seedFile) << seed.dump();
        }
        AppOnBackend::StartBackend(o);
        port = backend->Port();
    }

    // The app as it starts, signed in with the demo account, at the main menu.
    void StartAndSignIn() {
        StartAndPressSignIn();
        ASSERT_TRUE(PumpUntil([&] { return MenuReady(); }, 30));
        ClosePopUp();
    }
    // The app as it starts, its sign-in with the demo account just pressed.
    void StartAndPressSignIn() {
        NewEngine();
        Zentrel::Scenes::AppScenes::RegisterAll(engine->scenes(), ZentrelTest::DemoAppSettings(host),
                                                [this](Engine::GameObject& host) -> Engine::ImageTracker* {
                                                    if (syntheticCamera) return SyntheticCameraTracker(host);
                                                    auto* fake = host.AddComponent<FakeImageTracker>();
                                                    fake->mutableLibrary = mutableLibrary;
                                                    fake->unavailable = unavailable;
                                                    for (auto& [name, reason] : refusals)
                                                        fake->checks->Refuse(name, reason);
                                                    for (auto& name : held)
                                                        fake->checks->Hold(name);
                                                    checks = fake->checks;
                                                    tracker = fake;
                                                    return fake;
                                                });
        ASSERT_TRUE(engine->LoadScene("Startup"));
        ASSERT_TRUE(PumpUntil(
            [&] { return Menu() && Menu()->m_LoginPanel && Menu()->m_LoginPanel->m_LoginButton; }, 30));
        ASSERT_TRUE(PumpUntil([&] { return Login()->m_LoginButton->IsInteractable(); }, 30));
        SignInByHand("demo", "demo-pass-2026");
    }

    // From the menu's scan button to a scanner whose marker pictures have all been checked.
    void OpenScanner() {
        ASSERT_TRUE(PumpUntil(
            [&] { return Menu() && Menu()->m_ScanButton && Menu()->m_ScanButton->IsInteractable(); }));
        // A scene change is refused while the last one still loads.
        ASSERT_TRUE(PumpUntil(
            [&] { return !engine->FindObjectOfType<Vextan::Framework::SceneManager>()->isLoading; }));
        Menu()->m_ScanButton->Press();
        ASSERT_TRUE(PumpUntil([&] { return Scanner() && Scanner()->everyMarkerChecked(); }, 30));
    }

    // The way back within the run, the token still good: straight to the menu as it was left,
    // without a second sign-in, the hint or the lists fetched again.
    void BackToMenu() {
        ASSERT_TRUE(PumpUntil(
            [&] { return !engine->FindObjectOfType<Vextan::Framework::SceneManager>()->isLoading; }));
        const auto before = BackendCalls();
        Scanner()->m_ReturnButton->Press();
        ExpectMenuAsLeft(before);
    }
    void ExpectMenuAsLeft(std::size_t callsBefore) {
        ASSERT_TRUE(PumpUntil([&] { return !Scanner() && MenuShown(); }, 30));
        engine->RunFor(0.5);
        EXPECT_EQ(PopUpMessageManager::currentMessage(), nullptr) << "the hint came again";
        EXPECT_EQ(BackendCalls(), callsBefore) << "signed in or fetched the lists again";
    }
    // Token, list and record calls the backend answered (media aside).
    std::size_t BackendCalls() {
        std::size_t calls = 0;
        for (const auto& r : backend->Requests())
            calls += r.path.starts_with("/media/") ? 0 : 1;
        return calls;
    }
    bool MenuShown() { return Menu() && Menu()->m_MainMenuPanel && Menu()->m_MainMenuPanel->IsActiveSelf(); }
    bool MenuReady() {
        return Menu() && Menu()->m_MainMenuPanel && Menu()->m_MainMenuPanel->IsActiveSelf() &&
               PopUpMessageManager::currentMessage();
    }

    // The desktop tracker on the real recogniser, its camera a synthetic view of product 1's
    // cached marker that advances one frame per engine frame.
    Engine::ImageTracker* SyntheticCameraTracker(Engine::GameObject& host) {
        const auto* marker = SavedData::ProductImages().find("1");
        EXPECT_TRUE(marker && *marker);
        auto camera =
            std::make_unique<Engine::FakeCameraService>(std::make_unique<Engine::SyntheticCameraSource>(
                ZentrelTest::BgrOf(*(*marker)->Decode().value())));
        const auto loaded = Engine::MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR);
        EXPECT_TRUE(loaded) << loaded.error();
        Engine::VocabularyPtr vocabulary = loaded ? *loaded : nullptr;
        auto* desktop = host.AddComponent<Engine::DesktopImageTracker>(std::move(camera), vocabulary);
        desktopTracker = desktop;
        return desktop;
    }

    ARImagesManager* Scanner() { return ARImagesManager::Instance(); }
    ARPresentationManager* ScreenPlayer() { return engine->FindObjectOfType<ARPresentationManager>(); }
    bool Overlay() { return LoadingScreenManager::Instance()->m_LoadingActive; }
    std::string Console() { return DebugManager::Instance()->m_DebugText->text(); }
    bool Logged(const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }
    int LoggedCount(const std::string& part) {
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    std::vector<std::string> ActivePlayers() {
        std::vector<std::string> names;
        for (auto* p :
             {Scanner()->m_ArPresentationManagerCircles.Get(), Scanner()->m_ArPresentationManagerStars.Get(),
              Scanner()->m_ArPresentationManagerHeart.Get(),
              Scanner()->m_ArPresentationManagerForkSpoon.Get(),
              Scanner()->m_ArPresentationManagerSnowflake.Get()})
            if (p->gameObject().IsActiveSelf()) names.push_back(p->gameObject().name());
        return names;
    }

    fs::path media;
    const fs::path* extras = nullptr;
    int generatedProducts = 0; // a generated catalogue of this many instead of the seed's
    int port = 0;              // the backend's, kept for a restart on it
    Engine::Ref<FakeImageTracker> tracker;
    Engine::Ref<Engine::DesktopImageTracker> desktopTracker;
    bool syntheticCamera = false;
    bool mutableLibrary = true;
    std::string unavailable;
    std::map<std::string, std::string> refusals;
    std::set<std::string> held;
    std::shared_ptr<FakeImageTracker::Checks> checks;
};

TEST_F(ScannerTest, DetectionDownloadsRecordAndMediaThenShowsTheTemplatesPlayerWithThePlayHint) {
    StartBackend();
    StartAndSignIn();
    log.clear();
    OpenScanner();
    auto* scanner = Scanner();
    // Every cached marker went in, sized by its summary's width in centimetres.
    const auto& library = *tracker->referenceLibrary();
    EXPECT_EQ(library.count(), SavedData::ProductImages().size());
    EXPECT_EQ(library.count(), 8u);
    auto one =
        std::find_if(library.images().begin(), library.images().end(), [](auto& r) { return r.name == "1"; });
    ASSERT_NE(one, library.images().end());
    EXPECT_FLOAT_EQ(one->size.x, 0.10f);
    EXPECT_TRUE(Logged("I Reference image '1' added, quality 80"));
    EXPECT_TRUE(tracker->IsEnabled());
    EXPECT_EQ(scanner->state(), State::Scanning);
    EXPECT_TRUE(scanner->m_ScanUI->IsActiveSelf());
    EXPECT_FALSE(Overlay());
    EXPECT_FALSE(scanner->m_InfoButton->interactable);
    EXPECT_TRUE(ActivePlayers().empty());

    tracker->Show("1", {0.05f, -0.02f, 0.35f});
    engine->Step();
    EXPECT_EQ(scanner->state(), State::FetchingRecord);
    EXPECT_NE(Console().find("Detected: 1"), std::string::npos);
    EXPECT_FALSE(scanner->m_ScanUI->IsActiveSelf());
    EXPECT_TRUE(Overlay());
    // A second marker while the first is being fetched changes nothing.
    tracker->Show("2");
    ASSERT_TRUE(PumpUntil([&] { return scanner->state() == State::Ready; }, 30));
    EXPECT_EQ(Console().find("Detected: 2"), std::string::npos);

    const auto& product = *SavedData::Product();
    EXPECT_EQ(product.id, 1);
    EXPECT_NE(Console().find("Downloaded product" + product.title), std::string::npos);
    EXPECT_TRUE(Logged("I Downloaded Product 1 with Template 1"));
    EXPECT_TRUE(Logged("I " + product.creatorName));
    EXPECT_TRUE(Logged("I New anchor Marker 1"));
    // Product 1: two pictures and a video, the first picture with a sound track.
    EXPECT_EQ(scanner->TotalAssets(), 4);
    EXPECT_EQ(scanner->DownloadedAssets, 4);
    EXPECT_EQ(SavedData::AssetImages().size(), 2u);
    EXPECT_EQ(SavedData::AssetVideos().size(), 1u);
    EXPECT_EQ(SavedData::AssetAudios().size(), 1u);
    EXPECT_TRUE(fs::exists(SavedData::AssetVideos().begin()->second));
    for (const char* line : {"Downloaded texture 101", "Downloaded video 102", "Downloaded texture 103"})
        EXPECT_NE(Console().find(line), std::string::npos) << line;
    EXPECT_NE(Console().find("Downloaded audio " + product.productAssets->at(0).audioPath),
              std::string::npos);

    EXPECT_FALSE(Overlay());
    EXPECT_TRUE(scanner->m_PlayHint->gameObject().IsActiveSelf());
    EXPECT_FALSE(scanner->m_ReadyMessage->gameObject().IsActiveSelf());
    EXPECT_EQ(ActivePlayers(), std::vector<std::string>{"Circles"});
    auto& circles = *scanner->m_ArPresentationManagerCircles;
    EXPECT_TRUE(circles.m_Initialized);
    EXPECT_FLOAT_EQ(circles.transform().position().z, 0.35f); // on the marker
    EXPECT_FALSE(scanner->m_ArPresentationManagerStars->m_Initialized);

    // The creator panel, filled from the record with the creator's picture.
    EXPECT_TRUE(scanner->m_InfoButton->interactable);
    EXPECT_EQ(scanner->m_InfoName->text(), product.creatorName);
    EXPECT_EQ(scanner->m_InfoDescription->text(),
              product.creatorDescription + "\n" + product.cretorContactInfo);
    ASSERT_TRUE(scanner->m_CreatorImage);
    EXPECT_EQ(scanner->m_InfoImage->sprite, scanner->m_CreatorImage);
    EXPECT_FALSE(scanner->m_InfoPanel->IsActiveSelf());
    scanner->m_InfoButton->Press();
    EXPECT_TRUE(scanner->m_InfoPanel->IsActiveSelf());
    scanner->m_CloseInfoButton->Press();
    EXPECT_FALSE(scanner->m_InfoPanel->IsActiveSelf());

    // The marker moves: the player follows it.
    tracker->Show("1", {0.0f, 0.0f, 0.5f});
    engine->Step();
    EXPECT_FLOAT_EQ(circles.transform().position().z, 0.5f);

    // The same presentation on a single screen, from the creator panel: the media held play
    // there, and its way back leads to the menu like the scanner's.
    EXPECT_FALSE(ScreenPlayer());
    scanner->m_InfoButton->Press();
    ASSERT_TRUE(scanner->m_WatchOnScreenButton->interactable);
    ASSERT_TRUE(
        PumpUntil([&] { return !engine->FindObjectOfType<Vextan::Framework::SceneManager>()->isLoading; }));
    scanner->m_WatchOnScreenButton->Press();
    EXPECT_FALSE(scanner->m_InfoPanel->IsActiveSelf());
    ASSERT_TRUE(PumpUntil([&] { return ScreenPlayer() && ScreenPlayer()->m_Started; }, 30));
    EXPECT_FALSE(Scanner()) << "the scanner is left";
    EXPECT_EQ(ScreenPlayer()->m_Title->text(), product.title);
    ASSERT_NE(ScreenPlayer()->currentAsset(), nullptr) << "the first picture is held, so it shows";
    EXPECT_EQ(ScreenPlayer()->currentAsset()->id, 101);
    EXPECT_TRUE(ScreenPlayer()->m_Image->gameObject().IsActiveInHierarchy());
    ASSERT_TRUE(
        PumpUntil([&] { return !engine->FindObjectOfType<Vextan::Framework::SceneManager>()->isLoading; }));
    const auto calls = BackendCalls();
    ScreenPlayer()->ReturnToMenu();
    ASSERT_TRUE(PumpUntil([&] { return !ScreenPlayer(); }, 30));
    ExpectMenuAsLeft(calls);
    EXPECT_TRUE(SavedData::AssetImages().empty());
    EXPECT_FALSE(SavedData::Product());
    // A new visit starts scanning afresh.
    OpenScanner();
    EXPECT_EQ(Scanner()->state(), State::Scanning);
    EXPECT_EQ(Scanner()->DownloadedAssets, 0);
}

// A marker is found as soon as its own picture has been checked, while others still are.
TEST_F(ScannerTest, ScanningStartsBeforeTheLastMarkerPictureIsChecked) {
    StartBackend();
    held = {"2"};
    StartAndSignIn();
    ASSERT_TRUE(
        PumpUntil([&] { return Menu() && Menu()->m_ScanButton && Menu()->m_ScanButton->IsInteractable(); }));
    ASSERT_TRUE(
        PumpUntil([&] { return !engine->FindObjectOfType<Vextan::Framework::SceneManager>()->isLoading; }));
    Menu()->m_ScanButton->Press();
    ASSERT_TRUE(PumpUntil([&] {
        return Scanner() && tracker && tracker->referenceLibrary() &&
               tracker->referenceLibrary()->count() == 7;
    }));
    EXPECT_TRUE(tracker->IsEnabled());
    EXPECT_EQ(tracker->referenceLibrary()->pendingJobCount(), 1u);
    EXPECT_FALSE(Scanner()->everyMarkerChecked());
    EXPECT_EQ(LoggedCount("Scanning for"), 0);
    tracker->Show("1");
    engine->Step();
    EXPECT_EQ(Scanner()->state(), State::FetchingRecord);
    checks->Release("2");
    ASSERT_TRUE(PumpUntil([&] { return Scanner()->everyMarkerChecked(); }));
    EXPECT_EQ(tracker->referenceLibrary()->count(), 8u);
    EXPECT_TRUE(Logged("I Scanning for 8 markers"));
}

TEST_F(ScannerTest, TheSyntheticCameraIsRecognisedOffTheMainThreadAndLeadsToReady) {
    StartBackend();
    // Set before the scanner is opened, when the tracker is chosen.
    syntheticCamera = true;
    StartAndSignIn();
    OpenScanner();
    ASSERT_TRUE(desktopTracker);
    EXPECT_EQ(desktopTracker->unavailableReason(), "");
    EXPECT_EQ(desktopTracker->referenceLibrary()->count(), 8u);
    // The camera image is there for the background before anything is found.
    ASSERT_TRUE(PumpUntil([&] { return desktopTracker->cameraTexture()->width() > 0; }));
    // Recognition is done in jobs, so these waits let frames and jobs advance together.
    ASSERT_TRUE(PumpAlongsideJobsUntil([&] { return Scanner()->state() != State::Scanning; }, 20));
    EXPECT_NE(Console().find("Detected: 1"), std::string::npos);
    ASSERT_TRUE(PumpAlongsideJobsUntil([&] { return Scanner()->state() == State::Ready; }, 30));
    EXPECT_EQ(ActivePlayers(), std::vector<std::string>{"Circles"});
    // The marker's physical size and a pose in front of the camera.
    auto images = desktopTracker->trackables();
    ASSERT_FALSE(images.empty());
    // Extents are half the size: a marker 0.10 wide gives 0.05.
    EXPECT_FLOAT_EQ(images[0]->extents().x, 0.05f);
    EXPECT_GT(images[0]->transform().position().z, 0.0f);
    EXPECT_GT(desktopTracker->recognisedFrames(), 0u);
    // The scene's camera sees as much as the part of the picture shown on the portrait screen.
    auto* camera = engine->FindObjectOfType<Engine::Camera>();
    ASSERT_TRUE(camera);
    const float shownHeight = static_cast<float>(desktopTracker->cameraTexture()->height());
    // Keeps the division below from meeting a zero focal length.
    ASSERT_GT(desktopTracker->cameraFocalLengthY(), 0.0f);
    // The vertical angle is twice the arctangent of half the height over the focal length, turned
    // into degrees. A picture 480 high with a focal length of 480 would give 2 · atan(0.5) = 53.1
    // degrees.
    EXPECT_NEAR(camera->fieldOfView,
                2 * std::atan(shownHeight / (2 * desktopTracker->cameraFocalLengthY())) * 180 / 3.14159265f,
                0.01f);
}

TEST_F(ScannerTest, AnExpiredTokenIsRenewedForTheProductRecord) {
    StartBackend();
    StartAndSignIn();
    OpenScanner();
    Vextan::Rest::RestManager::Instance()->accessToken = "expired";
    tracker->Show("3");
    ASSERT_TRUE(PumpUntil([&] { return Scanner()->state() == State::Ready; }, 30));
    EXPECT_EQ(SavedData::Product()->id, 3);
    EXPECT_EQ(ActivePlayers(), std::vector<std::string>{"Heart"});
}

// The open cases, each with products of its own, each ending where the user can go on or leave.
TEST_F(ScannerTest, OddProductsAndFailedMediaStillReachReadyWithAnHonestMessage) {
    using nlohmann::json;
    auto product = [](int id, int tpl, json assets, int width = 10) {
        json texts = {{"name", "P" + std::to_string(id)},
                      {"title", "P" + std::to_string(id)},
                      {"description", "d"},
                      {"info", "i"},
                      {"creatorName", "Maker"},
                      {"creatorDescription", "About"}};
        return json{{"id", id},
                    {"template", tpl},
                    {"presentationTemplate", tpl},
                    {"markerWidth", width},
                    {"image", "marker-" + std::to_string(id) + ".jpg"},
                    {"cover", "cover-1.jpg"},
                    {"discount", 0},
                    {"storeIds", json::array()},
                    {"creatorImage", id == 5 ? "creator-gone.jpg" : ""},
                    {"creatorVideo", ""},
                    {"cretorContactInfo", "maker@example.test"},
                    {"texts", {{"en-GB", texts}, {"el-GR", texts}}},
                    {"assets", assets}};
    };
    auto asset = [](int id, const char* type, const char* file, const char* audio = "") {
        json texts = {{"title", "t"}, {"description", "d"}};
        return json{{"id", id},      {"type", type},   {"file", file},
                    {"duration", 3}, {"audio", audio}, {"texts", {{"en-GB", texts}, {"el-GR", texts}}}};
    };
    json products = json::array(
        {product(1, 7, json::array({asset(11, "image", "grove.jpg")})), product(2, 2, json::array()),
         product(3, 3, json::array({asset(31, "model", "grove.jpg"), asset(32, "image", "grove.jpg")})),
         product(4, 4, json::array({asset(41, "image", "grove.jpg")}), 0),
         product(5, 5,
                 json::array({asset(51, "image", "gone.jpg", "chime.mp3"), asset(52, "image", "grove.jpg")})),
         product(6, 1, json::array({asset(61, "video", "bees.mp4")})),
         product(8, 2, json::array({asset(81, "image", "grove.jpg")}))});
    // Present when the catalogue is loaded, gone when the app asks for them.
    const fs::path seedMedia = fs::path(ZENTREL_SOURCE_DIR) / "tools/backend/seed/media";
    fs::create_directories(dir / "extra");
    for (const char* f : {"gone.jpg", "creator-gone.jpg"})
        fs::copy_file(seedMedia / "grove.jpg", dir / "extra" / f);
    StartBackendWithExtras(products);
    for (const char* f : {"gone.jpg", "creator-gone.jpg"})
        fs::remove(media / f);
    refusals["8"] = "the picture is too repetitive";
    StartAndSignIn();

    const std::string unknownTemplate = LocalisationManager::T("SCAN-TEMPLATE-UNKNOWN");
    const std::string nothing = LocalisationManager::T("SCAN-NOTHING-TO-SHOW");
    struct Case {
        std::string marker;
        bool reachesReady;
        std::string message; // at Ready instead of the play hint; empty: the hint
        std::vector<std::string> players;
        std::set<std::int32_t> unavailable;
        bool watchable = false; // on the single screen: something of its media is held
    };
    const Case cases[] = {
        {"1", true, unknownTemplate, {}, {}, true}, // no player on the marker, but the screen has one
        {"2", true, nothing, {}, {}},
        {"3", true, "", {"Heart"}, {}, true},       // the model is not waited for
        {"4", false, "", {}, {}},                   // no marker width: never in the library
        {"5", true, "", {"Snowflake"}, {51}, true}, // one picture missing, its sound and the rest fine
        {"6", true, nothing, {}, {61}},             // the video could not be stored
        {"8", false, "", {}, {}},                   // refused by the check
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("marker " + c.marker);
        OpenScanner();
        if (c.marker == "6") {
            std::ofstream(dir / "blocked") << "a file where the data folder should be";
            Engine::Paths::SetPersistentDataPath((dir / "blocked" / "data").string());
        }
        tracker->Show(c.marker);
        if (c.reachesReady) {
            ASSERT_TRUE(PumpUntil([&] { return Scanner()->state() == State::Ready; }, 30));
            EXPECT_FALSE(Overlay());
            EXPECT_EQ(Scanner()->m_PlayHint->gameObject().IsActiveSelf(), c.message.empty());
            EXPECT_EQ(Scanner()->m_ReadyMessage->gameObject().IsActiveSelf(), !c.message.empty());
            if (!c.message.empty()) {
                EXPECT_EQ(Scanner()->m_ReadyMessage->text(), c.message);
            }
            EXPECT_EQ(ActivePlayers(), c.players);
            EXPECT_EQ(Scanner()->m_UnavailableAssets, c.unavailable);
            EXPECT_TRUE(Scanner()->m_InfoButton->interactable);
            EXPECT_EQ(Scanner()->m_InfoName->text(), "Maker");
            EXPECT_EQ(Scanner()->m_WatchOnScreenButton->interactable, c.watchable);
        } else {
            engine->RunFor(0.5);
            EXPECT_EQ(Scanner()->state(), State::Scanning);
            EXPECT_EQ(Console().find("Detected: " + c.marker), std::string::npos);
        }
        Engine::Paths::SetPersistentDataPath((dir / "data").string());
        tracker->HideAll();
        BackToMenu();
    }
    EXPECT_TRUE(Logged("W Marker 4 is left out of scanning: it has no marker width"));
    EXPECT_TRUE(Logged("W Reference image '8' refused: the picture is too repetitive"));
    EXPECT_TRUE(Logged("E Product 1 asks for presentation template 7, which does not exist"));
    EXPECT_GE(LoggedCount("W The creator picture could not be downloaded: status 404"), 1);
    EXPECT_GE(LoggedCount("W Could not download texture 51: status 404"), 1);
    EXPECT_GE(LoggedCount("W Could not download video 61"), 1);
}

TEST_F(ScannerTest, AVideoAFullDiskRefusesIsLeftOutAndThePresentationSaysSo) {
    StartBackend();
    StartAndSignIn();
    OpenScanner();
    {
        // Product 1: two pictures (kept in memory) and a video, which goes to the data folder.
        ZentrelTest::FullDisk full;
        tracker->Show("1", {0.05f, -0.02f, 0.35f});
        ASSERT_TRUE(PumpUntil([&] { return Scanner()->state() == State::Ready; }, 30));
    }
    EXPECT_EQ(Scanner()->m_UnavailableAssets, std::set<std::int32_t>{102});
    EXPECT_GE(LoggedCount("W Could not download video 102"), 1);
    for (const auto& entry : fs::recursive_directory_iterator(dir / "data"))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    EXPECT_TRUE(Scanner()->m_PlayHint->gameObject().IsActiveSelf());

    auto& player = *Scanner()->m_ArPresentationManagerCircles;
    player.m_StartButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return player.currentAsset() != nullptr; }, 30));
    EXPECT_TRUE(player.m_MissingNotice->IsActiveInHierarchy());
    EXPECT_EQ(player.m_MissingNoticeText->text(), LocalisationManager::T("PRESENTATION-ITEM-MISSING"));
    // The pictures still play, one after the other, without the video.
    ASSERT_TRUE(PumpUntil([&] { return player.currentAsset() && player.currentAsset()->id == 103; }, 30));
    EXPECT_TRUE(player.m_MissingNotice->IsActiveInHierarchy());
}

TEST_F(ScannerTest, AFailedRecordTakesTheOverlayDownSaysSoAndScansAgainOnceClosed) {
    StartBackend();
    StartAndSignIn();
    OpenScanner();
    Engine::HttpClient::Instance().CloseIdleConnections();
    backend->Stop();
    backend.reset(); // nothing answers any more
    tracker->Show("1");
    ASSERT_TRUE(PumpUntil([&] { return !PopUpText().empty(); }, 30));
    EXPECT_EQ(PopUpText(), LocalisationManager::T("SCAN-PRODUCT-FAILED"));
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(Scanner()->state(), State::Scanning);
    EXPECT_FALSE(SavedData::Product());
    // While the message is up, the marker in view does not start another download.
    const int calls = LoggedCount("Making call to: ");
    engine->RunFor(0.5);
    EXPECT_EQ(LoggedCount("Making call to: "), calls);
    PopUpMessageManager::Instance()->closeButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return Scanner()->m_ScanUI->IsActiveSelf(); }));
    // The marker still in view is found anew and fetched again.
    ASSERT_TRUE(PumpUntil([&] { return LoggedCount("Making call to: ") > calls; }));
    EXPECT_EQ(Scanner()->state(), State::FetchingRecord);
    ASSERT_TRUE(PumpUntil([&] { return !PopUpText().empty(); }, 30));
    // And the way back is always there (the main scene's own sign-in then fails in turn).
    PopUpMessageManager::Instance()->closeButton->Press();
    ASSERT_TRUE(
        PumpUntil([&] { return !engine->FindObjectOfType<Vextan::Framework::SceneManager>()->isLoading; }));
    Scanner()->m_ReturnButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return !Scanner() && Menu(); }, 30));
}

TEST_F(ScannerTest, LeavingMidDownloadDropsWhatIsQueuedAndNothingRefillsTheCaches) {
    // Product 1 with more pictures than the way back takes frames.
    std::ifstream in(fs::path(ZENTREL_SOURCE_DIR) / "tools/backend/seed/catalogue.json");
    auto products = nlohmann::json::parse(in)["products"];
    auto& assets = products[0]["assets"];
    for (int i = 0; i < 80; ++i) {
        auto copy = assets[0];
        copy["id"] = 1000 + i;
        assets.push_back(copy);
    }
    StartBackend(&products);
    StartAndSignIn();
    OpenScanner();
    tracker->Show("1");
    ASSERT_TRUE(PumpUntil([&] { return Scanner()->state() == State::FetchingMedia; }, 30));
    ASSERT_LT(Scanner()->DownloadedAssets, Scanner()->TotalAssets());
    ASSERT_TRUE(
        PumpUntil([&] { return !engine->FindObjectOfType<Vextan::Framework::SceneManager>()->isLoading; }));
    const auto calls = BackendCalls();
    Scanner()->ReturnToMenu();
    ExpectMenuAsLeft(calls);
    EXPECT_FALSE(Overlay());
    engine->RunFor(1.0);
    ASSERT_TRUE(
        PumpUntil([&] { return Vextan::Rest::RestManager::Instance()->restUtil->callQueue.empty(); }));
    engine->RunFor(0.5);
    EXPECT_TRUE(SavedData::AssetImages().empty());
    EXPECT_TRUE(SavedData::AssetVideos().empty());
    EXPECT_TRUE(SavedData::AssetAudios().empty());
    EXPECT_FALSE(SavedData::Product());
    EXPECT_GE(LoggedCount("Call dropped: the object that sent it is gone") +
                  LoggedCount("Call aborted: the object that sent it is gone"),
              1);
    EXPECT_FALSE(Overlay());
}

TEST_F(ScannerTest, ScanningUnavailableIsShownWhenNothingCouldEverBeFound) {
    StartBackend();
    struct Case {
        const char* name;
        bool mutableLibrary;
        std::string unavailable;
        bool emptyCache;
    };
    // Each case has a single cause. The empty cache comes last because the test does not fill it
    // again.
    const Case cases[] = {{"fixed library", false, "", false},
                          {"no camera", true, "the camera could not be opened", false},
                          {"no markers", true, "", true}};
    StartAndSignIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mutableLibrary = c.mutableLibrary;
        unavailable = c.unavailable;
        // Emptied at the menu, before the scanner builds its library from it.
        if (c.emptyCache) SavedData::ProductImages().clear();
        OpenScanner();
        EXPECT_TRUE(Scanner()->m_ScanUnavailable->gameObject().IsActiveSelf());
        EXPECT_EQ(Scanner()->m_ScanUnavailable->text(), LocalisationManager::T("SCAN-UNAVAILABLE"));
        EXPECT_FALSE(Scanner()->m_ScanUI->IsActiveSelf());
        EXPECT_FALSE(Overlay());
        EXPECT_GE(LoggedCount("W Scanning is unavailable: "), 1);
        // Cleared so that the next round has to log a warning of its own.
        log.clear();
        BackToMenu();
    }
}

TEST_F(ScannerTest, MarkersLostInAnOutageAreSaidAndAskedForAgainWhenTheScannerOpens) {
    generatedProducts = 40;
    StartBackend();
    StartAndPressSignIn();
    // The backend goes away as soon as the product list is in, before most pictures are.
    ASSERT_TRUE(PumpUntil([&] { return SavedData::ProductInfos().size() == 40u; }, 30));
    backend->Stop();
    backend.reset();
    // Every try of the rest fails; the menu comes anyway, saying on the scan button how many
    // products cannot be recognised.
    ASSERT_TRUE(PumpUntil([&] { return MenuReady() && SavedData::MarkersFetching() == 0; }, 60));
    const int missing = SavedData::MarkersMissing();
    ASSERT_GT(missing, 0);
    engine->Step();
    const auto* notice = Menu()->m_ScanProgress.Get();
    EXPECT_TRUE(notice->gameObject().IsActiveSelf());
    EXPECT_EQ(notice->text(),
              fmt::format(fmt::runtime(LocalisationManager::T("MARKERS-MISSING-SHORT")), missing));
    EXPECT_EQ(notice->text().find("_NO_KEY_"), std::string::npos);
    PopUpMessageManager::Instance()->closeButton->Press();
    engine->Step();

    // Back on the same port: the scanner asks for the missing pictures and adds them as they come.
    StartBackend();
    OpenScanner();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return SavedData::MarkersMissing() == 0 && tracker->referenceLibrary()->pendingJobCount() == 0 &&
                   tracker->referenceLibrary()->count() == 40u;
        },
        30));
    ASSERT_TRUE(PumpUntil([&] { return !Scanner()->m_MarkersNotice->gameObject().IsActiveSelf(); }));
    EXPECT_EQ(LoggedCount("I Every marker is searchable: 40 accepted, 0 refused, 0 missing"), 1);
}

} // namespace
