#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/AudioClip.h"

#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {
class AudioSource;
}

namespace TreskCasualGameKit {

struct Audio {
    std::string audioName;
    Engine::AudioClipPtr clip;
};

// Plays short named clips through the one audio source on its object; a new clip cuts off the
// one still playing.
class TreskSoundManger : public Engine::Component {
public:
    std::vector<Audio> audios;
    Engine::Ref<Engine::AudioSource> audioSource;
    std::map<std::string, Engine::AudioClipPtr> soundDictionary;

    template <typename E>
    requires std::is_enum_v<E>
    void playSound(E clipName) { PlaySound(NameOf(clipName)); }
    void PlaySound(const std::string& clipName);
    void playSound(int index);

    // The name of the clip started last (empty before any), for the log and for scripts.
    const std::string& lastPlayed() const { return m_LastPlayed; }

protected:
    void Awake() override;

private:
    void Play(const Engine::AudioClipPtr& clip, const std::string& name);
    std::string m_LastPlayed;
};

} // namespace TreskCasualGameKit
