#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/render/Sprite.h"
#include "minigame/UIScreensList.h"
#include "minigame/kit/TreskUIManger.h"

#include <string>
#include <vector>

namespace Engine {
class Image;
class Text;
class Button;
} // namespace Engine

namespace Zentrel::Minigame {

// The game's screens bound to its events, and the texts on them.
class UIManager : public TreskCasualGameKit::TreskUIManger {
public:
    static UIManager* Instance();

    Engine::Ref<Engine::Image> soundImage;
    // A worded sound toggle: its label says whether the sound is on.
    Engine::Ref<Engine::Text> soundLabel;
    Engine::SpritePtr soundOnSprite, soundOffSprite;
    Engine::Ref<Engine::Button> ARBtn;
    Engine::SpritePtr AROnSprite, AROffSprite;
    Engine::Ref<Engine::Text> scoretext_HUD, cashtext_HUD;
    Engine::Ref<Engine::Text> cashText;
    Engine::Ref<Engine::Text> buyPopUpText;
    Engine::Ref<Engine::Text> scoreText_Gameover, highScoreText_GameOver, cashText_GameOver;
    // Shown over every screen while the device holds less progress than the game shows.
    Engine::Ref<Engine::GameObject> saveWarning;
    // Says for a moment that a watched advert earned its reward.
    Engine::Ref<Engine::GameObject> rewardNotice;
    static constexpr float RewardNoticeSeconds = 2.5f;

    void OpenHomeScreen();
    void OpenHUDScreen();
    void OpenGameContinueScreen();
    void OpenGameOverScreen();
    void UpdateHudData(int score, float cash);
    void UpdateGameOverData(int score, int highScore, float cash);
    // `text` is a dictionary key, shown in the current language.
    void ToggleOpenCostPopUp(bool status, const std::string& text = "BUY-SKIN-CONFIRM");
    void ToggleSoundSprite(bool isSoundOn);
    void ToggleARModeSprite(bool isARModeOn);
    void ShowRewardEarned();
    // The pause card over a running game, and back to the game.
    void OpenPause();
    void ClosePause();

    // A number as the game shows cash: no trailing zeros (100, 2.5).
    static std::string GeneralFormat(float value);

protected:
    void AwakeInit() override;
    void LateUpdate() override;

private:
    std::vector<Engine::Subscription> m_GameEvents;
    Engine::InvokeHandle m_HideRewardNotice;
};

} // namespace Zentrel::Minigame
