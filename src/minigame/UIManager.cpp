/*
 * Turns game events into screen changes and shows score, cash, sound and save state on the
 * widgets. The handlers subscribed at awake each open one screen, while other managers push their
 * figures in through the update methods. Pausing goes the other way, from here into
 * GameplayController. Widget references are tested before use, so an unset one just leaves its
 * text or picture out.
 */
#include "minigame/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "localisation/LocalisationManager.h"
#include "localisation/UITranslate.h"
#include "minigame/GameManager.h"
#include "minigame/GameplayController.h"
#include "minigame/PlayerData.h"
#include "minigame/SoundManager.h"

#include <fmt/format.h>

namespace Zentrel::Minigame {

UIManager* UIManager::Instance() {
    return Engine::SingleInstance<UIManager>::CurrentOrFound();
}

std::string UIManager::GeneralFormat(float value) {
    return fmt::format("{}", value);
}

void UIManager::AwakeInit() {
    Engine::SingleInstance<UIManager>::Record(this);
    // Nothing here subscribes later, so without a game manager at this point the screens ignore
    // its events. ScoreAndCashManager listens only from its Start, so its game-over figures are
    // written after the screen has opened.
    if (auto* gm = GameManager::Instance()) {
        m_GameEvents.push_back(gm->GameInitialized.Listen([this] { OpenHomeScreen(); }));
        m_GameEvents.push_back(gm->GameStarted.Listen([this] { OpenHUDScreen(); }));
        m_GameEvents.push_back(gm->GameContinued.Listen([this] { OpenGameContinueScreen(); }));
        m_GameEvents.push_back(gm->GameOver.Listen([this] { OpenGameOverScreen(); }));
    }
}

void UIManager::LateUpdate() {
    // Every save writes the whole record, so whichever save failed last decides.
    const bool behind = PlayerData::HasUnsavedChanges();
    // Compared first, so SetActive is called only on a change and not every frame.
    if (saveWarning && saveWarning->IsActiveSelf() != behind) saveWarning->SetActive(behind);
}

void UIManager::ShowRewardEarned() {
    if (!rewardNotice) return;
    rewardNotice->SetActive(true);
    // A second reward restarts the time: shown at 0 s and again at 2 s, the notice goes at 4.5 s,
    // while the first timer, left running, would hide it at 2.5 s.
    m_HideRewardNotice.Cancel();
    // The timer holds its own reference rather than `this`, and tests it again in case the object
    // is gone by then.
    Engine::Ref<Engine::GameObject> notice = rewardNotice;
    m_HideRewardNotice = Invoke(
        [notice] {
            if (notice) notice->SetActive(false);
        },
        RewardNoticeSeconds);
}

void UIManager::OpenPause() {
    auto* game = GameplayController::Instance();
    // Without a running game neither the pause state nor the card changes.
    if (!game || !game->isGameRunning) return;
    game->SetPaused(true);
    OpenModal(UIScreensList::Paused);
}

void UIManager::ClosePause() {
    CloseModal();
    if (auto* game = GameplayController::Instance()) game->SetPaused(false);
}

void UIManager::OpenHomeScreen() {
    OpenScreen(UIScreensList::HomeScreen);
}

void UIManager::OpenHUDScreen() {
    if (auto* sound = SoundManager::Instance()) sound->playSound(AudioClips::UI);
    OpenScreen(UIScreensList::HUD);
}

void UIManager::OpenGameContinueScreen() {
    OpenScreen(UIScreensList::ContinueGame);
}

void UIManager::OpenGameOverScreen() {
    OpenScreen(UIScreensList::GameOver);
}

void UIManager::UpdateHudData(int score, float cash) {
    if (scoretext_HUD) scoretext_HUD->SetText(std::to_string(score));
    if (cashtext_HUD) cashtext_HUD->SetText(GeneralFormat(cash));
}

void UIManager::UpdateGameOverData(int score, int highScore, float cash) {
    if (scoreText_Gameover) scoreText_Gameover->SetText(std::to_string(score));
    if (highScoreText_GameOver) highScoreText_GameOver->SetText(std::to_string(highScore));
    if (cashText_GameOver) cashText_GameOver->SetText(GeneralFormat(cash));
}

void UIManager::ToggleOpenCostPopUp(bool status, const std::string& text) {
    if (status) {
        // The question is set before the card opens, so the previous one is not shown.
        if (buyPopUpText) buyPopUpText->SetText(Vextan::Localisation::LocalisationManager::T(text));
        OpenModal(UIScreensList::BuyPopUp);
    } else {
        CloseModal();
    }
}

void UIManager::ToggleSoundSprite(bool isSoundOn) {
    if (soundImage) soundImage->sprite = isSoundOn ? soundOnSprite : soundOffSprite;
    if (soundLabel) {
        std::string key = isSoundOn ? "MINIGAME-SOUND-ON" : "MINIGAME-SOUND-OFF";
        // A translated label gets the new key as its tag, so translating it again keeps the
        // current state; a plain label gets the finished text.
        if (auto* tag = soundLabel->GetComponent<Vextan::Localisation::UITranslate>()) {
            tag->m_Tag = key;
            tag->TranslateMyself();
        } else {
            soundLabel->SetText(Vextan::Localisation::LocalisationManager::T(key));
        }
    }
}

void UIManager::ToggleARModeSprite(bool isARModeOn) {
    if (!ARBtn) return;
    if (auto* img = ARBtn->GetComponent<Engine::Image>()) img->sprite = isARModeOn ? AROnSprite : AROffSprite;
}

} // namespace Zentrel::Minigame
