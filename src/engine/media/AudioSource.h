#pragma once

#include "engine/core/Component.h"
#include "engine/media/AudioClip.h"

namespace Engine {

// Plays one clip at a time on its engine's `AudioOutput`.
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
    int m_Voice = -1; // on the engine's `AudioOutput`
    AudioClipPtr m_Playing;
};

} // namespace Engine
