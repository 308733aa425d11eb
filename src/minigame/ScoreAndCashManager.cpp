#include "minigame/ScoreAndCashManager.h"

#include "minigame/GameManager.h"
#include "minigame/PlayerData.h"
#include "minigame/StackRules.h"
#include "minigame/UIManager.h"

namespace Zentrel::Minigame {

void ScoreAndCashManager::Start() {
    // Subscribed on the first frame, after everything else, so these handlers run last.
    if (auto* gm = GameManager::Instance()) {
        m_GameEvents.push_back(gm->GameInitialized.Listen([this] { Init(); }));
        m_GameEvents.push_back(gm->GameStarted.Listen([this] { ResetScore(); }));
        m_GameEvents.push_back(gm->GameOver.Listen([this] { GameOver(); }));
    }
}

void ScoreAndCashManager::Init() {
    if (auto* ui = UIManager::Instance()) ui->UpdateHudData(0, 0);
}

void ScoreAndCashManager::ResetScore() {
    currentScore = 0;
    currentCash = 0;
}

void ScoreAndCashManager::UpdateScore() {
    currentScore += scoreUnit;
    if (StackRules::EarnsCash(currentScore, cashUpdateFrequency)) currentCash += 1;
    if (auto* ui = UIManager::Instance()) ui->UpdateHudData(currentScore, currentCash);
}

void ScoreAndCashManager::GameOver() {
    auto& data = PlayerData::Instance();
    bool changed = false;
    if (data.highScore < currentScore) {
        data.highScore = currentScore;
        changed = true;
    }
    if (currentCash > 0) {
        data.cash += currentCash;
        changed = true;
    }
    // Saved at once: a player who leaves the scene right after the game must not lose them. A
    // save that failed earlier is tried again here even when this game changed nothing.
    if (changed || PlayerData::HasUnsavedChanges()) SaveData();
    if (auto* ui = UIManager::Instance()) ui->UpdateGameOverData(currentScore, data.highScore, data.cash);
}

void ScoreAndCashManager::SaveData() {
    PlayerData::Instance().SaveData();
}

} // namespace Zentrel::Minigame
