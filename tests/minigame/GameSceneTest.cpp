// The minigame scene as the app builds it, on the headless engine with exact time steps.
#include "AmbiguousPaths.h"
#include "FakeAudioOutput.h"
#include "FakeRewardedAdverts.h"
#include "FaultyFolders.h"
#include "MinigameSceneTest.h"
#include "TestPictures.h"
#include "data/ProductInfo.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/HouseAdvertCard.h"
#include "engine/ui/HouseAdverts.h"
#include "engine/ui/Text.h"
#include "localisation/LocalisationManager.h"
#include "minigame/AdsManager.h"
#include "minigame/BlockScript.h"
#include "minigame/CameraController.h"
#include "minigame/ColorController.h"
#include "minigame/GameManager.h"
#include "minigame/GameplayController.h"
#include "minigame/MiniFunctionManager.h"
#include "minigame/PlayerData.h"
#include "minigame/ScoreAndCashManager.h"
#include "minigame/SkinsShopManager.h"
#include "minigame/SoundManager.h"
#include "minigame/UIManager.h"
#include "scenes/MinigameScene.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zentrel::Minigame;
using Zentrel::Framework::Data::SavedData;
namespace fs = std::filesystem;

namespace {

class GameSceneTest : public ZentrelTest::MinigameSceneTest {
protected:
    void SetUp() override {
        MinigameSceneTest::SetUp();
        SavedData::MinigameCouponId() = -1;
        logListener =
            Engine::Log::Listen([this](Engine::LogLevel, const std::string& l) { log.push_back(l); });
        engine.scenes().Register(Zentrel::Scenes::MinigameScene::Name,
                                 [](Engine::Scene& s) { Zentrel::Scenes::MinigameScene::Build(s); });
        engine.AddPump([this] {
            for (auto& t : Engine::Input::Current().touches)
                if (t.phase == Engine::TouchPhase::Stationary) Engine::Input::Current().FingerUp(t.fingerId);
            for (int i = 0; i < fingersToPut; ++i)
                Engine::Input::Current().FingerDown(100 + i, {10, 10, 0});
            fingersToPut = 0;
        });
    }
    void TearDown() override {
        logListener.Reset();
        MinigameSceneTest::TearDown();
    }

    void Load() {
        engine.LoadScene(Zentrel::Scenes::MinigameScene::Name);
        engine.Step(); // first frame: the game is prepared
    }
    void Start() {
        Press("HomeScreen/StartButton");
        engine.RunFor(0.25);
    }
    float Width(Engine::GameObject* g) {
        return G()->xOrZ ? g->transform().localScale.x : g->transform().localScale.z;
    }
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    std::vector<std::string> log;
    Engine::Subscription logListener;
    int fingersToPut = 0;
};

TEST_F(GameSceneTest, TapsCountOnlyOnceInputOpensAndWithOneFinger) {
    Load();
    EXPECT_TRUE(Shown("HomeScreen"));
    Press("HomeScreen/StartButton");
    ASSERT_TRUE(G()->isGameRunning);
    EXPECT_TRUE(Shown("HUD"));
    auto* first = G()->currentBlock.Get();
    fingersToPut = 1; // within the first 0.2 s
    engine.Step();
    EXPECT_EQ(G()->currentBlock.Get(), first);
    engine.RunFor(0.25);
    fingersToPut = 2; // two fingers at once
    engine.Step();
    EXPECT_EQ(G()->currentBlock.Get(), first);
    engine.RunFor(0.1);
    // Held fingers begin no tap; one new finger does: placed, or missed and dropped.
    fingersToPut = 1;
    engine.Step();
    EXPECT_TRUE(G()->baseBlock.Get() == first || !first->IsActiveSelf());
}

TEST_F(GameSceneTest, BlocksAlternateAxesAndEnterFromTheNegativeSide) {
    Load();
    Start();
    auto* g = G();
    ASSERT_TRUE(g->xOrZ); // the first block of the first game moves along x
    auto* mover = g->currentBlock->GetComponent<BlockScript>();
    const float c = 0.85f * 3 + 0.5f * 3;
    EXPECT_FLOAT_EQ(mover->pointA.x, c);
    EXPECT_FLOAT_EQ(mover->pointB.x, -c);
    EXPECT_FLOAT_EQ(mover->target.x, c);
    // Entered at −2c and slid towards A for 0.25 s.
    EXPECT_NEAR(g->currentBlock->transform().localPosition.x, -2 * c + g->blockSpeed * 0.25f, 1e-3f);
    PlaceAt(0);
    EXPECT_FALSE(g->xOrZ);
    EXPECT_FLOAT_EQ(g->currentBlock->GetComponent<BlockScript>()->pointA.z, c);
}

TEST_F(GameSceneTest, PerfectKeepsTheSizeCutsNarrowAndAMissFallsWhole) {
    Load();
    Start();
    auto* g = G();
    auto* block = g->currentBlock.Get();
    PlaceAt(0.05f); // below the threshold: snapped, full width
    EXPECT_EQ(g->baseBlock.Get(), block);
    EXPECT_FLOAT_EQ(block->transform().localPosition.x, 0);
    EXPECT_FLOAT_EQ(block->transform().localScale.x, 3);
    EXPECT_EQ(ScoreAndCashManager::Instance()->currentScore, 1);

    block = g->currentBlock.Get(); // along z now
    PlaceAt(-0.9f);
    EXPECT_FLOAT_EQ(block->transform().localScale.z, 2.1f);
    EXPECT_NEAR(block->transform().localPosition.z, -0.45f, 1e-4f);
    // The piece cut off is the overhang, falling.
    Engine::GameObject* leftover = nullptr;
    for (auto* body : engine.FindObjectsOfType<Engine::MeshRenderer>())
        if (body->gameObject().name() == "LeftoverBlock") leftover = &body->gameObject();
    ASSERT_NE(leftover, nullptr);
    EXPECT_NEAR(leftover->transform().localScale.z, 0.9f, 1e-4f);
    EXPECT_NEAR(leftover->transform().localPosition.z, -1.5f - 0.45f, 1e-4f);
    float y = leftover->transform().position().y;
    engine.RunFor(0.5);
    EXPECT_LT(leftover->transform().position().y, y - 0.5f);

    // The next block has the narrowed size; a miss drops it whole and offers the continue.
    block = g->currentBlock.Get();
    EXPECT_FLOAT_EQ(block->transform().localScale.z, 2.1f);
    PlaceAt(3.2f);
    EXPECT_FALSE(block->IsActiveSelf());
    EXPECT_TRUE(Shown("ContinueGame"));
    EXPECT_TRUE(g->isGameRunning);
}

TEST_F(GameSceneTest, FirstSpawnOfAGameDoesNotSeeTheLastGamesScore) {
    Load();
    Start();
    ScoreAndCashManager::Instance()->currentScore = 7; // as if the last game ended at 7
    G()->isGameRunning = false;
    GameManager::Instance()->RaiseGameOver();
    GameManager::Instance()->InitGame();
    ScoreAndCashManager::Instance()->currentScore = 7;
    Start();
    // A spawn that saw 7 would have kept default − delta.
    EXPECT_FLOAT_EQ(G()->blockSpeed, G()->defaultBlockSpeed);
}

TEST_F(GameSceneTest, GameOverSavesAtOnceAndReportsTheWholePlayTime) {
    Load();
    Start();
    for (int i = 0; i < 12; ++i)
        PlaceAt(0);
    engine.RunFor(83.0 - 0.25, 0.25f);
    G()->isGameRunning = false;
    GameManager::Instance()->RaiseGameOver();
    GameManager::Instance()->RaiseGameOver(); // a second one is ignored
    EXPECT_TRUE(Shown("GameOver"));
    EXPECT_EQ(Find("GameOver/Card/HighScore/Text")->GetComponent<Engine::Text>()->text(), "12");
    EXPECT_EQ(Find("GameOver/Card/Coins/Text")->GetComponent<Engine::Text>()->text(), "101");
    PlayerData::Forget(); // straight from the file, no 2 s wait
    PlayerData::Create();
    EXPECT_EQ(PlayerData::Instance().highScore, 12);
    EXPECT_EQ(PlayerData::Instance().cash, 101);
    EXPECT_EQ(MiniFunctionManager::Instance()->m_PlayTime, 83);
    EXPECT_TRUE(Logged("Score = 12"));
    // Started from the menu (no product): nothing is reported.
    for (auto& line : log)
        EXPECT_EQ(line.find("RestManager"), std::string::npos) << line;

    // A game below the high score that earns nothing writes nothing.
    fs::remove(dir / "gameData.sv");
    GameManager::Instance()->InitGame();
    Start();
    PlaceAt(0);
    G()->isGameRunning = false;
    GameManager::Instance()->RaiseGameOver();
    EXPECT_FALSE(fs::exists(dir / "gameData.sv"));
}

// A save refused by the disk: the game-over card shows a best that the device does not hold, so
// the player is told, and the next game over writes it even when that game changed nothing.
TEST_F(GameSceneTest, AFailedSaveIsShownAndWrittenAtTheNextSave) {
    Load();
    EXPECT_FALSE(Shown("SaveWarning"));
    {
        ZentrelTest::RefusedFolder refused(dir);
        Start();
        for (int i = 0; i < 12; ++i)
            PlaceAt(0);
        G()->isGameRunning = false;
        GameManager::Instance()->RaiseGameOver();
        engine.Step();
        EXPECT_TRUE(Shown("GameOver"));
        EXPECT_EQ(Find("GameOver/Card/HighScore/Text")->GetComponent<Engine::Text>()->text(), "12");
        ASSERT_TRUE(Shown("SaveWarning"));
        EXPECT_EQ(
            Find("SaveWarning/Body/Text")->GetComponent<Engine::Text>()->text(),
            "Your progress could not be saved on this device. It will be tried again at the next save.");
        Press("GameOver/PlayAgainButton");
        engine.Step();
        EXPECT_TRUE(Shown("SaveWarning")); // still behind, on whichever screen
    }
    EXPECT_FALSE(fs::exists(dir / "gameData.sv"));
    Start();
    PlaceAt(0);
    G()->isGameRunning = false;
    GameManager::Instance()->RaiseGameOver(); // 1 point, no coins: nothing new, but the best is owed
    engine.Step();
    EXPECT_FALSE(Shown("SaveWarning"));
    PlayerData::Forget();
    PlayerData::Create();
    EXPECT_EQ(PlayerData::Instance().highScore, 12);
}

TEST_F(GameSceneTest, MaterialsOfTheLastGameAreReleased) {
    Load();
    Start();
    std::weak_ptr<Engine::Material> early = G()->blockMat;
    PlaceAt(0);
    PlaceAt(0.7f);
    ASSERT_FALSE(early.expired());
    G()->isGameRunning = false;
    GameManager::Instance()->RaiseGameOver();
    GameManager::Instance()->InitGame();
    EXPECT_TRUE(early.expired());
}

TEST_F(GameSceneTest, ColoursSwapEveryGameWithTwoEntriesAndTheCameraFollowsAndResets) {
    Load();
    auto* colors = engine.FindObjectOfType<ColorController>();
    colors->colors.resize(2);
    auto* cam = engine.FindObjectOfType<CameraController>();
    auto startBlock = G()->startBaseBlock->GetComponent<Engine::MeshRenderer>()->material;
    std::vector<Engine::Color> starts;
    for (int game = 0; game < 3; ++game) {
        GameManager::Instance()->InitGame();
        starts.push_back(startBlock->color());
        EXPECT_EQ(colors->bgTopColor, colors->colors[0].TopColor);
    }
    EXPECT_NE(starts[0], starts[1]);
    EXPECT_EQ(starts[0], starts[2]);

    Start();
    for (int i = 0; i < 10; ++i)
        PlaceAt(0);
    EXPECT_NEAR(cam->targetPos.y, cam->startPos.y + 10 * cam->heightDelta, 1e-4f);
    engine.RunFor(3);
    EXPECT_NEAR(cam->transform().position().y, cam->targetPos.y, 0.05f);
    G()->isGameRunning = false;
    GameManager::Instance()->RaiseGameOver();
    auto* camera = cam->GetComponent<Engine::Camera>();
    engine.RunFor(4);
    EXPECT_GE(camera->orthographicSize, std::max(cam->minZoomValue, cam->zoomOutFactor * 10) - 0.3f);
    GameManager::Instance()->InitGame(); // at once, no easing
    EXPECT_EQ(cam->transform().position(), cam->startPos);
    EXPECT_FLOAT_EQ(camera->orthographicSize, cam->defaultZoomValue);
}

TEST_F(GameSceneTest, SoundSettingGovernsTheGameAloneAndIsSavedAndKept) {
    auto& output = engine.services().Set<Engine::AudioOutput>(std::make_unique<Engine::FakeAudioOutput>());
    Load();
    // Another source of the app, as a presentation's would be.
    auto* other = Engine::GameObject::Create("Other")->AddComponent<Engine::AudioSource>();
    EXPECT_EQ(output.decoded, 3u); // perfect, split, UI
    Press("HomeScreen/Buttons/SoundButton");
    EXPECT_FALSE(SoundManager::Instance()->isSoundOn);
    // The button's click is heard, as the sound goes off after it; what follows is silent.
    ASSERT_EQ(output.voices.size(), 1u);
    EXPECT_EQ(output.voices[0].clip, "UI");
    EXPECT_EQ(output.voices[0].volume, 1);
    SoundManager::Instance()->PlaySound("split");
    ASSERT_EQ(output.voices.size(), 2u);
    EXPECT_EQ(output.voices[1].clip, "split");
    EXPECT_EQ(output.voices[1].volume, 0);
    EXPECT_TRUE(output.voices[0].stopped); // one source: the next sound takes its place
    // The rest of the app is not silenced.
    EXPECT_EQ(Engine::AudioListener::volume(), 1);
    other->clip = SoundManager::Instance()->soundDictionary.at("perfect");
    other->Play();
    ASSERT_EQ(output.voices.size(), 3u);
    EXPECT_EQ(output.voices[2].volume, 1);

    engine.LoadScene(Zentrel::Scenes::MinigameScene::Name);
    engine.Step();
    EXPECT_FALSE(SoundManager::Instance()->isSoundOn);
    SoundManager::Instance()->PlaySound("split");
    EXPECT_EQ(output.voices.back().volume, 0);
    Press("HomeScreen/Buttons/SoundButton");
    SoundManager::Instance()->PlaySound("split");
    EXPECT_EQ(output.voices.back().volume, 1);
    SoundManager::Instance()->PlaySound("nope");
    EXPECT_TRUE(Logged("audio clip does not exist"));
}

// Every cell of the shop, and every other widget, has a path of its own: a script can press
// any skin.
TEST_F(GameSceneTest, EveryWidgetHasAPathOfItsOwn) {
    PlayerData::Instance().cash = 0;
    Load();
    engine.RunFor(0.2);
    EXPECT_EQ(ZentrelTest::AmbiguousWidgetPaths(Root("Canvas")), std::vector<std::string>{});
    auto* shop = engine.FindObjectOfType<SkinsShopManager>();
    ASSERT_GE(shop->cells.size(), 3u);
    Press("HomeScreen/Buttons/SkinsButton");
    Press("SkinsShop/Grid/Content/Skin-" + std::to_string(shop->cells[2]->itemData.ID));
    EXPECT_TRUE(Shown("BuyPopUp"));
    EXPECT_EQ(shop->selectedShopItemforBuying.Get(), shop->cells[2].Get());
}

// The shop on the saved record: buying, selecting, and the pop-up's two texts.
TEST_F(GameSceneTest, SkinsShopBuysSelectsAndRefuses) {
    PlayerData::Instance().selectedSkinID = 5; // not owned: falls back to skin 0
    PlayerData::Instance().cash = 50;
    PlayerData::Instance().SaveData(); // the scene loads the record from its file
    Load();
    engine.RunFor(0.2); // the grid lays out
    auto* shop = engine.FindObjectOfType<SkinsShopManager>();
    ASSERT_EQ(shop->cells.size(), 7u);
    EXPECT_EQ(PlayerData::Instance().selectedSkinID, 0);
    EXPECT_TRUE(shop->cells[0]->isSelected());
    shop->BuyItem(); // nothing waits for a decision
    EXPECT_EQ(PlayerData::Instance().cash, 50);

    using Vextan::Localisation::LocalisationManager;
    Press("HomeScreen/Buttons/SkinsButton");
    EXPECT_TRUE(Shown("SkinsShop"));
    shop->cells[2]->button->Press(); // 100: too dear
    EXPECT_TRUE(Shown("BuyPopUp"));
    EXPECT_TRUE(Shown("SkinsShop"));
    EXPECT_EQ(Find("BuyPopUp/Card/Message/Text")->GetComponent<Engine::Text>()->text(),
              LocalisationManager::T("INSUFFICIENT-CASH"));
    EXPECT_FALSE(shop->cells[2]->isSelected());
    Press("BuyPopUp/Card/BuyButton"); // only closes it
    EXPECT_FALSE(Shown("BuyPopUp"));
    EXPECT_EQ(PlayerData::Instance().cash, 50);

    shop->cells[1]->button->Press(); // 50: exactly what there is
    EXPECT_EQ(Find("BuyPopUp/Card/Message/Text")->GetComponent<Engine::Text>()->text(),
              LocalisationManager::T("BUY-SKIN-CONFIRM"));
    Press("BuyPopUp/Card/BuyButton");
    EXPECT_EQ(PlayerData::Instance().cash, 0);
    EXPECT_EQ(PlayerData::Instance().unlockedSkinItems, std::vector<std::int32_t>{1});
    EXPECT_EQ(PlayerData::Instance().selectedSkinID, 1);
    EXPECT_TRUE(shop->cells[1]->isSelected());
    EXPECT_FALSE(shop->cells[0]->isSelected());
    PlayerData::Forget();
    PlayerData::Create();
    EXPECT_EQ(PlayerData::Instance().selectedSkinID, 1);

    // Back from the shop is the home screen, and the game started from the menu has no product
    // picture: the skin just bought is the blocks' picture.
    Press("SkinsShop/BackButton");
    EXPECT_TRUE(Shown("HomeScreen"));
    Start();
    ASSERT_NE(shop->skinList.skins[1].texture, nullptr);
    EXPECT_EQ(GameplayController::Instance()->selectedSkinTexture, shop->skinList.skins[1].texture);
}

// The cells sit in the shop screen's grid, the shop on the managers' object: a cell pressed after
// the shop is gone must reach nothing of it (it used to call into the destroyed shop).
TEST_F(GameSceneTest, ACellPressedAfterItsShopIsGoneReachesNothing) {
    Load();
    engine.RunFor(0.2);
    auto* shop = engine.FindObjectOfType<SkinsShopManager>();
    ASSERT_GE(shop->cells.size(), 3u);
    Engine::Ref<TreskCasualGameKit::ShopItem> cell = shop->cells[2]; // locked: opens the buy pop-up
    Press("HomeScreen/Buttons/SkinsButton");
    Engine::Destroy(shop);
    engine.Step();
    ASSERT_TRUE(cell);
    cell->button->Press();
    engine.Step();
    EXPECT_FALSE(Shown("BuyPopUp"));
}

// Rewarded adverts through the desktop's house advert: each request gets exactly one answer.
TEST_F(GameSceneTest, HouseAdvertWatchedClosedOrMissingAnswersOnce) {
    SavedData::ProductInfos().push_back({});
    SavedData::ProductInfos().back().productId = 42;
    SavedData::ProductInfos().back().name = "Product forty-two";
    SavedData::ProductImages()["42"] =
        Engine::EncodedPicture::InMemory(TestPictures::Png(4, 4, TestPictures::Bytes(4 * 4 * 4, 200)));
    Load();

    // Watched to the end: the continue is granted and the game goes on.
    Start();
    PlaceAt(0);
    PlaceAt(3.2f);
    ASSERT_TRUE(Shown("ContinueGame"));
    Press("ContinueGame/WatchAdButton");
    EXPECT_FALSE(Shown("ContinueGame"));
    auto* card = engine.activeScene().FindRoot(Engine::HouseAdverts::CardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->FindChild("Card/ProductName/Text")->GetComponent<Engine::Text>()->text(),
              "Product forty-two");
    engine.RunFor(4);
    EXPECT_FALSE(G()->isInputActivated);
    engine.RunFor(1.5);
    EXPECT_TRUE(Shown("HUD"));
    EXPECT_TRUE(G()->isGameRunning);
    ASSERT_TRUE(Shown("RewardNotice")); // and said so
    EXPECT_EQ(Find("RewardNotice/Text")->GetComponent<Engine::Text>()->text(), "Reward earned!");
    engine.RunFor(0.3);
    EXPECT_TRUE(G()->isInputActivated);
    EXPECT_EQ(engine.activeScene().FindRoot(Engine::HouseAdverts::CardName), nullptr);
    // The continue is used: the next miss ends the game.
    PlaceAt(3.2f);
    EXPECT_TRUE(Shown("GameOver"));

    // Watched for coins in the shop.
    Press("GameOver/PlayAgainButton");
    const float cash = PlayerData::Instance().cash;
    Press("HomeScreen/Buttons/SkinsButton");
    Press("SkinsShop/WatchForCoinsButton");
    engine.RunFor(5.5);
    EXPECT_EQ(PlayerData::Instance().cash, cash + 25);

    // Closed early: no coins.
    Press("SkinsShop/WatchForCoinsButton");
    engine.RunFor(1);
    engine.activeScene()
        .FindRoot(Engine::HouseAdverts::CardName)
        ->FindChild("Card/CloseButton")
        ->GetComponent<Engine::Button>()
        ->Press();
    engine.RunFor(6);
    EXPECT_EQ(PlayerData::Instance().cash, cash + 25);
    EXPECT_TRUE(Logged("watch Ad for Cash failed"));
    EXPECT_FALSE(Shown("RewardNotice"));

    // Nothing to show: the failure arrives on a later frame, not inside the call.
    SavedData::ProductInfos().clear();
    int successes = 0, failures = 0;
    auto* ads = engine.FindObjectOfType<Zentrel::Minigame::AdsManager>();
    ads->ShowRewardedAd([&] { ++successes; }, [&] { ++failures; });
    EXPECT_EQ(failures, 0);
    engine.RunFor(10);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
}

// A running game can be paused (time stands still, taps place nothing) and resumed, by its
// button or Escape, or ended from the pause, when its score counts as at any game over.
TEST_F(GameSceneTest, PauseHoldsTheGameAndEndingItCountsTheScore) {
    Load();
    Press("HomeScreen/Buttons/SkinsButton"); // not during a game: nothing to pause
    UIManager::Instance()->OpenPause();
    EXPECT_FALSE(Shown("Paused"));
    Press("SkinsShop/BackButton");
    Start();
    PlaceAt(0);
    ASSERT_TRUE(Shown("HUD"));
    Press("HUD/PauseButton");
    ASSERT_TRUE(Shown("Paused"));
    EXPECT_TRUE(G()->isPaused());
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    const auto at = G()->currentBlock->transform().localPosition;
    const int blocks = G()->blockCount;
    Engine::Input::Current().FingerDown(1, {540, 700, 0});
    engine.RunFor(1);
    Engine::Input::Current().FingerUp(1);
    engine.Step();
    EXPECT_EQ(G()->blockCount, blocks);
    EXPECT_EQ(G()->currentBlock->transform().localPosition, at);

    auto keys = [&](Engine::Key key) {
        Engine::Input::Current().keysPressed = {key};
        engine.Step();
    };
    keys(Engine::Key::Escape); // resumes
    EXPECT_FALSE(Shown("Paused"));
    EXPECT_FALSE(G()->isPaused());
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    engine.RunFor(0.3);
    EXPECT_NE(G()->currentBlock->transform().localPosition, at);
    keys(Engine::Key::Escape); // pauses again
    EXPECT_TRUE(G()->isPaused());

    Press("Paused/EndGameButton");
    EXPECT_FALSE(G()->isPaused());
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(G()->isGameRunning);
    EXPECT_TRUE(Shown("GameOver"));
    EXPECT_FALSE(Shown("ContinueGame")) << "ended by the player: no offer to continue";
    EXPECT_EQ(Find("GameOver/Card/Score/Text")->GetComponent<Engine::Text>()->text(), "1");
}

// The continue screen against the advert service's contract alone.
TEST_F(GameSceneTest, ContinueIsGrantedOnlyForAWatchedAdvert) {
    auto& fake = engine.services().Set<Engine::RewardedAdverts>(
        std::make_unique<ZentrelTest::FakeRewardedAdverts>(engine));
    Load();
    Start();
    PlaceAt(3.2f);
    Press("ContinueGame/WatchAdButton");
    EXPECT_EQ(fake.shown, 1);
    engine.Step();
    EXPECT_TRUE(Shown("HUD"));
    EXPECT_TRUE(G()->isGameRunning);

    GameManager::Instance()->InitGame();
    fake.rewarded = false;
    Start();
    PlaceAt(3.2f);
    Press("ContinueGame/WatchAdButton");
    engine.RunFor(6); // past the countdown too: one answer, one game over
    EXPECT_EQ(fake.shown, 2);
    EXPECT_TRUE(Shown("GameOver"));
    EXPECT_FALSE(G()->isGameRunning);
}

TEST_F(GameSceneTest, ContinueCountdownRunsOutIntoGameOver) {
    Load();
    Start();
    PlaceAt(3.2f);
    ASSERT_TRUE(Shown("ContinueGame"));
    auto seconds = [&] {
        return Find("ContinueGame/Countdown/Seconds/Text")->GetComponent<Engine::Text>()->text();
    };
    EXPECT_EQ(seconds(), "5");
    engine.RunFor(2.5);
    EXPECT_TRUE(Shown("ContinueGame"));
    EXPECT_EQ(seconds(), "3"); // whole seconds, rounded up: never 0 while the offer stands
    engine.RunFor(3);
    EXPECT_FALSE(Shown("ContinueGame"));
    EXPECT_TRUE(Shown("GameOver"));
    EXPECT_FALSE(G()->isGameRunning);
}

} // namespace

// A manager on its way out does not make the one that wakes meanwhile remove itself: the game
// would then be left with none.
TEST_F(GameSceneTest, AManagerThatWakesWhileTheRecordedOneIsDestroyedTakesOver) {
    Load();
    auto* old = MiniFunctionManager::Instance();
    ASSERT_NE(old, nullptr);
    engine.Destroy(old);
    auto* newcomer = Engine::GameObject::Create("Newcomer")->AddComponent<MiniFunctionManager>();
    engine.Step();
    EXPECT_EQ(MiniFunctionManager::Instance(), newcomer);
}
