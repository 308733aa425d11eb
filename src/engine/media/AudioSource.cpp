/*
 * Starts, stops and levels one clip on a voice of the engine's output. The voice number and the
 * clip it began with are kept as a pair, since the output may since have given the voice to
 * another clip; Stop and ApplyVolume act only after IsPlaying has checked that pair.
 */
#include "engine/media/AudioSource.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioOutput.h"

#include <algorithm>

namespace Engine {

void AudioSource::Play() {
    Stop();
    if (!clip || !clip->sound()) return;
    AudioOutput& output = services().Get<AudioOutput>();
    if (!output.IsOpen()) return;
    auto voice = output.Play(*clip, loop);
    if (!voice) {
        Log::Warning("Sound '{0}' could not be played: {1}", clip->name, voice.error());
        return;
    }
    m_Voice = *voice;
    // Held apart from `clip`, which may be reassigned while this one still sounds.
    m_Playing = clip;
    ApplyVolume();
}

void AudioSource::Stop() {
    if (IsPlaying()) services().Find<AudioOutput>()->Stop(m_Voice);
    m_Voice = -1;
    m_Playing.reset();
}

bool AudioSource::IsPlaying() const {
    if (m_Voice < 0 || !m_Playing) return false;
    // Only the output that started it can still be playing it; none is made just to ask.
    const AudioOutput* output = services().Find<AudioOutput>();
    return output && output->IsOpen() && output->IsPlaying(m_Voice, *m_Playing);
}

float AudioSource::effectiveVolume() const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * AudioListener::volume();
}

void AudioSource::ApplyVolume() {
    if (!IsPlaying()) return;
    services().Find<AudioOutput>()->SetVolume(m_Voice, effectiveVolume());
}

} // namespace Engine
