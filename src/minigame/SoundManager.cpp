/*
 * Carries the saved sound setting to the listener's volume and the sound button. Start loads the
 * flag and applies it; a toggle flips it, applies it and saves it.
 */
#include "minigame/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/media/AudioListener.h"
#include "minigame/PlayerData.h"
#include "minigame/UIManager.h"

namespace Zentrel::Minigame {

SoundManager* SoundManager::Instance() {
    // The scene is searched only while the cached Ref is empty, and not at all without an engine.
    if (!m_instance)
        m_instance = Engine::Engine::Instance() ? Engine::FindObjectOfType<SoundManager>() : nullptr;
    return m_instance.Get();
}

void SoundManager::Start() {
    isSoundOn = PlayerData::Instance().soundSetting;
    applySoundSetting();
}

void SoundManager::applySoundSetting() {
    Engine::AudioListener::SetVolume(isSoundOn ? 1.0f : 0.0f);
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
