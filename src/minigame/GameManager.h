#pragma once

#include "core/LazySingleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace Zentrel::Minigame {

class GameMode;

// Runs one game after another and announces each step through four events; every other part
// of the minigame reacts to them instead of calling one another.
class GameManager : public Vextan::Framework::LazySingleton<GameManager> {
public:
    enum class Phase { Prepared, Running, Over };

    Engine::Ref<GameMode> gameMode;
    std::string playStoreURL;

    Engine::Event<> GameInitialized;
    Engine::Event<> GameStarted;
    Engine::Event<> GameContinued;
    Engine::Event<> GameOver;

    // Listeners set in the scene.
    Engine::Event<> OnGameIntialized;
    Engine::Event<> OnGameStarted;
    Engine::Event<> OnGameOver;

    void InitGame();
    void StartGame();
    void EndGame();
    // Opens the store page of the game; nothing happens when none is set.
    void RateGame();
    void IncreasePlayerCash();
    void DecreasePlayerCash();
    void ClearPlayerData();

    // Every start and end of a game goes through these, whoever asks: a start while a game
    // runs, and an end without a start since the last end, are ignored.
    void RaiseGameStarted();
    void RaiseGameOver();

    Phase phase() const { return m_Phase; }

protected:
    void Awake() override;
    void Start() override;

private:
    Phase m_Phase = Phase::Prepared;
    // The scene's listeners hear each step through these.
    std::vector<Engine::Subscription> m_Relays;
};

} // namespace Zentrel::Minigame
