/*
 * Drives GameManager and UIManager in small hand-built scenes and checks the order of the game
 * events, the saved player record, the store link and the switching of screens. Each test
 * registers a scene builder, loads the scene and mostly steps one frame, on which the game is
 * prepared. The record lives in PlayerData, kept in memory and in a file under a temporary
 * directory, so tests drop or alter the memory copy to see what was really saved.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/UrlOpener.h"
#include "engine/storage/Paths.h"
#include "minigame/GameManager.h"
#include "minigame/PlayerData.h"
#include "minigame/UIManager.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zentrel::Minigame;
namespace fs = std::filesystem;

namespace {

class GameEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory,
        // and a leftover one is emptied first.
        dir = fs::temp_directory_path() / ("zentrel-events-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Set before any scene loads, because loading one reads the player record from this path.
        Engine::Paths::SetPersistentDataPath(dir.string());
        logListener =
            Engine::Log::Listen([this](Engine::LogLevel, const std::string& l) { log.push_back(l); });
    }
    void TearDown() override {
        logListener.Reset();
        fs::remove_all(dir);
    }
    GameManager* Build() {
        engine.scenes().Register("Game", [this](Engine::Scene&) {
            // The builder runs inside LoadScene, so gm is set by the time Build returns, but the
            // first frame has not run yet: listeners can still be added before it.
            gm = Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        });
        engine.LoadScene("Game");
        return gm;
    }
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    Engine::Engine engine;
    GameManager* gm = nullptr;
    fs::path dir;
    std::vector<std::string> log;
    Engine::Subscription logListener;
};

TEST_F(GameEventsTest, EventsRunInOrderAndRepeatedStartsAndEndsAreIgnored) {
    Build();
    std::vector<std::string> seen;
    std::vector<Engine::Subscription> listeners;
    listeners.push_back(gm->GameInitialized.Listen([&] { seen.push_back("init"); }));
    listeners.push_back(gm->GameStarted.Listen([&] { seen.push_back("start"); }));
    listeners.push_back(gm->GameOver.Listen([&] { seen.push_back("over"); }));
    listeners.push_back(gm->OnGameStarted.Listen([&] { seen.push_back("scene-start"); }));
    engine.Step(); // first frame: InitGame
    gm->StartGame();
    gm->StartGame(); // already running
    gm->EndGame();
    gm->EndGame(); // no start in between
    gm->InitGame();
    gm->EndGame(); // prepared, never started
    // StartGame raises OnGameStarted before GameStarted. The second start, the second end and the
    // end after a mere InitGame add nothing; the second init is the explicit call.
    EXPECT_EQ(seen, (std::vector<std::string>{"init", "scene-start", "start", "over", "init"}));
    EXPECT_EQ(gm->phase(), GameManager::Phase::Prepared);
}

TEST_F(GameEventsTest, CashButtonsSaveAtOnceAndClearForgetsTheFile) {
    Build();
    engine.Step();
    gm->IncreasePlayerCash();
    // A new record has 100: one increase gives 200, three decreases of 100 then give -100.
    EXPECT_EQ(PlayerData::Instance().cash, 200);
    EXPECT_TRUE(Logged("player cash increased by 100"));
    gm->DecreasePlayerCash();
    gm->DecreasePlayerCash();
    gm->DecreasePlayerCash();
    EXPECT_EQ(PlayerData::Instance().cash, -100); // may go below 0
    EXPECT_TRUE(Logged("player cash decreased by 100"));
    // Forgetting the memory copy makes Create read the file, which shows the change was saved
    // without a separate save call.
    PlayerData::Forget();
    PlayerData::Create();
    EXPECT_EQ(PlayerData::Instance().cash, -100);
    gm->ClearPlayerData();
    EXPECT_TRUE(Logged("player data cleared"));
    EXPECT_FALSE(fs::exists(dir / "gameData.sv"));
    EXPECT_EQ(PlayerData::Instance().cash, 100);
}

struct RecordingUrlOpener : Engine::UrlOpener {
    std::vector<std::string> opened;
    // Called from a job, so the list may be read only once the jobs are idle.
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

TEST_F(GameEventsTest, RateGameOpensOnlyAWebStorePage) {
    auto& opener = engine.services().Set<Engine::UrlOpener>(std::make_unique<RecordingUrlOpener>());
    Build();
    engine.Step();
    for (const char* notAPage : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        gm->playStoreURL = notAPage;
        gm->RateGame();
    }
    gm->playStoreURL = "https://store.example/zentrel";
    gm->RateGame();
    // The opener runs in a job; its answer comes back on the next frame.
    engine.jobs().WaitIdle();
    engine.Step();
    EXPECT_EQ(engine.jobs().PendingCount(), 0u);
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://store.example/zentrel"});
}

TEST_F(GameEventsTest, TheSceneReloadsTheSavedRecord) {
    PlayerData::Instance().highScore = 40;
    PlayerData::Instance().SaveData();
    PlayerData::Instance().highScore = 1; // changed in memory only
    // Loading the scene is enough, without a frame stepped: the file's 40 replaces the 1 in
    // memory.
    Build();
    EXPECT_EQ(PlayerData::Instance().highScore, 40);
}

// Screens: one open, one back step, one modal.
struct Screens {
    UIManager* ui = nullptr;
    Engine::GameObject *home = nullptr, *shop = nullptr, *popUp = nullptr, *hud = nullptr;
};

TEST_F(GameEventsTest, ScreensOpenGoBackAndShowOneModal) {
    Screens s;
    engine.scenes().Register("Screens", [&](Engine::Scene&) {
        gm = Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        s.home = Engine::GameObject::Create("HomeScreen");
        s.shop = Engine::GameObject::Create("SkinsShop");
        s.popUp = Engine::GameObject::Create("BuyPopUp");
        s.hud = Engine::GameObject::Create("HUD");
        // All start switched off, so a screen seen on later was opened by UIManager.
        for (auto* o : {s.home, s.shop, s.popUp, s.hud})
            o->SetActive(false);
        s.ui = Engine::GameObject::Create("UI")->AddComponent<UIManager>();
        s.ui->UIScreens = {
            {"HomeScreen", s.home}, {"SkinsShop", s.shop}, {"BuyPopUp", s.popUp}, {"HUD", s.hud}};
    });
    engine.LoadScene("Screens");
    engine.Step(); // GameInitialized opens the home screen
    EXPECT_TRUE(s.home->IsActiveSelf());

    s.ui->OpenScreen(UIScreensList::SkinsShop);
    EXPECT_FALSE(s.home->IsActiveSelf());
    EXPECT_TRUE(s.shop->IsActiveSelf());
    // Recording this as a step would make the shop its own previous screen, and the next Back
    // would go nowhere.
    s.ui->OpenScreen(UIScreensList::SkinsShop); // already open: nothing changes
    s.ui->Back();
    EXPECT_TRUE(s.home->IsActiveSelf());
    EXPECT_FALSE(s.shop->IsActiveSelf());
    // Back swaps the open screen with the one before it rather than walking a history: shop, home,
    // shop.
    s.ui->Back();
    EXPECT_TRUE(s.shop->IsActiveSelf());
    EXPECT_FALSE(s.home->IsActiveSelf());

    s.ui->ToggleOpenCostPopUp(true);
    EXPECT_TRUE(s.popUp->IsActiveSelf());
    EXPECT_TRUE(s.shop->IsActiveSelf());
    s.ui->ToggleOpenCostPopUp(false);
    EXPECT_FALSE(s.popUp->IsActiveSelf());
    EXPECT_TRUE(s.shop->IsActiveSelf());

    s.ui->OpenScreen("NoSuchScreen");
    EXPECT_TRUE(Logged("Screen does not exist"));
    EXPECT_TRUE(s.shop->IsActiveSelf());

    gm->StartGame();
    EXPECT_TRUE(s.hud->IsActiveSelf());
    EXPECT_FALSE(s.shop->IsActiveSelf());
}

} // namespace
