/*
 * Holds the phase of the current game and turns its changes into events. InitGame prepares a game,
 * RaiseGameStarted and RaiseGameOver move it to running and over, and relays registered in Awake
 * pass these three steps on to the scene's own events. The other methods open the store page or
 * change the player data.
 */
#include "minigame/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/UrlOpener.h"
#include "minigame/GameMode.h"
#include "minigame/PlayerData.h"

#include <fmt/format.h>

namespace Zentrel::Minigame {

namespace {
constexpr float CashButtonAmount = 100;
}

void GameManager::Awake() {
    if (!gameMode) gameMode = GetComponent<GameMode>();
    // Loaded again at every visit of the scene: another scene may have cleared it.
    PlayerData::Create();
    // Registered here rather than in Start, because Start already raises GameInitialized through
    // InitGame.
    m_Relays.push_back(GameInitialized.Listen([this] { OnGameIntialized.Invoke(); }));
    m_Relays.push_back(GameStarted.Listen([this] { OnGameStarted.Invoke(); }));
    m_Relays.push_back(GameOver.Listen([this] { OnGameOver.Invoke(); }));
}

void GameManager::Start() {
    InitGame();
}

void GameManager::InitGame() {
    // Accepted from whatever phase the game is in, and set before the event so that listeners
    // already read Prepared.
    m_Phase = Phase::Prepared;
    if (GameInitialized.HasSubscribers()) GameInitialized.Invoke();
    // The game mode disables itself when a game starts, so each new game has to enable it again.
    if (gameMode) gameMode->SetEnabled(true);
}

void GameManager::StartGame() {
    RaiseGameStarted();
}

void GameManager::EndGame() {
    RaiseGameOver();
}

void GameManager::RaiseGameStarted() {
    if (m_Phase == Phase::Running) return;
    // Changed before the event goes out: a listener that asks for a start again is then ignored
    // instead of raising the event a second time.
    m_Phase = Phase::Running;
    if (GameStarted.HasSubscribers()) GameStarted.Invoke();
}

void GameManager::RaiseGameOver() {
    if (m_Phase != Phase::Running) return;
    m_Phase = Phase::Over;
    if (GameOver.HasSubscribers()) GameOver.Invoke();
}

void GameManager::RateGame() {
    // A search from the end limited to position 0 can match only at the start, so this is a prefix
    // test; an empty address fails it too.
    if (playStoreURL.rfind("https://", 0) != 0 && playStoreURL.rfind("http://", 0) != 0) {
        Engine::Log::Warning("No store page to rate the game: '{0}'", playStoreURL);
        return;
    }
    auto* opener = &services().Get<Engine::UrlOpener>();
    // The desktop may take a moment to answer; the game goes on meanwhile.
    RunJob([opener, url = playStoreURL] { return opener->Open(url); })
        .Then(
            [url = playStoreURL](bool opened) {
                if (!opened) Engine::Log::Warning("The store page could not be opened: {0}", url);
            },
            [url = playStoreURL](const std::exception_ptr&) {
                Engine::Log::Warning("The store page could not be opened: {0}", url);
            });
}

void GameManager::IncreasePlayerCash() {
    PlayerData::Instance().cash += CashButtonAmount;
    PlayerData::Instance().SaveData();
    Engine::Log::Info("player cash increased by {}", CashButtonAmount);
}

void GameManager::DecreasePlayerCash() {
    PlayerData::Instance().cash -= CashButtonAmount;
    PlayerData::Instance().SaveData();
    Engine::Log::Info("player cash decreased by {}", CashButtonAmount);
}

void GameManager::ClearPlayerData() {
    PlayerData::Clear();
    Engine::Log::Info("player data cleared");
}

} // namespace Zentrel::Minigame
