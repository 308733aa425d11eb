/*
 * Plays clips by name or by index through one audio source. Awake must run first: it finds or adds
 * the source, opens the sound output if it is closed and fills the dictionary that PlaySound
 * searches. Both ways of playing end in Play.
 */
#include "minigame/kit/TreskSoundManger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/media/AudioOutput.h"
#include "engine/media/AudioSource.h"

namespace TreskCasualGameKit {

void TreskSoundManger::Awake() {
    audioSource = GetComponent<Engine::AudioSource>();
    if (!audioSource) audioSource = gameObject().AddComponent<Engine::AudioSource>();
    if (auto& output = services().Get<Engine::AudioOutput>(); !output.IsOpen())
        if (auto open = output.Open(); !open)
            Engine::Log::Warning("No sound device for the game's sounds: {}", open.error());
    // A clip put in audios after this loop is found by index but not by name.
    for (auto& a : audios)
        soundDictionary.emplace(a.audioName, a.clip);
}

void TreskSoundManger::PlaySound(const std::string& clipName) {
    auto it = soundDictionary.find(clipName);
    if (it == soundDictionary.end()) {
        Engine::Log::Error("audio clip does not exist");
        return;
    }
    Play(it->second, clipName);
}

void TreskSoundManger::playSound(int index) {
    if (index < 0 || index >= static_cast<int>(audios.size())) {
        Engine::Log::Error("audio clip does not exist");
        return;
    }
    Play(audios[static_cast<std::size_t>(index)].clip, audios[static_cast<std::size_t>(index)].audioName);
}

void TreskSoundManger::Play(const Engine::AudioClipPtr& clip, const std::string& name) {
    // Recorded before the source is checked, so the name is kept even when nothing can sound.
    m_LastPlayed = name;
    if (!audioSource) return;
    audioSource->clip = clip;
    audioSource->Play();
}

} // namespace TreskCasualGameKit
