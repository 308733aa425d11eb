#pragma once

#include "core/LazySingleton.h"
#include "engine/core/Subscription.h"

#include <vector>

namespace Zentrel::Minigame {

// Score and cash of the running game; at game over, the high score and the player's cash.
class ScoreAndCashManager : public Vextan::Framework::LazySingleton<ScoreAndCashManager> {
public:
    int currentScore = 0;
    float currentCash = 0;
    int scoreUnit = 1;
    int cashUpdateFrequency = 10; // 0: no cash

    void Init();
    void UpdateScore();
    void ResetScore();
    void GameOver();
    void SaveData();

protected:
    void Start() override;

private:
    std::vector<Engine::Subscription> m_GameEvents;
};

} // namespace Zentrel::Minigame
