#pragma once

#include "engine/core/Component.h"
#include "engine/media/AudioClip.h"

namespace Engine {

// Plays one clip at a time on the shared sound device.
class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;
    bool mute = false;
    bool loop = false;

    void Play();
    void Stop();
    bool IsPlaying() const;
    // Applies `volume` and `mute` to a clip already playing.
    void ApplyVolume();
    // What it plays at: its own volume, muted or not, times the listener's.
    float effectiveVolume() const;

protected:
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    int m_Channel = -1;
    AudioClipPtr m_Playing;
};

} // namespace Engine
