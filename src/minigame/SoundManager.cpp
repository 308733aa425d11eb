#include "minigame/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "engine/media/AudioSource.h"
#include "minigame/PlayerData.h"
#include "minigame/UIManager.h"

namespace Zentrel::Minigame {

SoundManager* SoundManager::Instance() {
    return Engine::SingleInstance<SoundManager>::CurrentOrFound();
}

void SoundManager::Start() {
    isSoundOn = PlayerData::Instance().soundSetting;
    applySoundSetting();
}

void SoundManager::applySoundSetting() {
    // The game's own source only: the listener's volume is the whole app's, and a presentation
    // started after the game would inherit the silence. A clip already playing (the button's
    // own click) plays out.
    if (audioSource) audioSource->mute = !isSoundOn;
    if (auto* ui = UIManager::Instance()) ui->ToggleSoundSprite(isSoundOn);
}

void SoundManager::toggleSoundOnOff() {
    playSound(AudioClips::UI);
    isSoundOn = !isSoundOn;
    applySoundSetting();
    PlayerData::Instance().soundSetting = isSoundOn;
    PlayerData::Instance().SaveData();
}

} // namespace Zentrel::Minigame
