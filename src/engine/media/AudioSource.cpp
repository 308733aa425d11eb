#include "engine/media/AudioSource.h"

#include "engine/core/Log.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioOutput.h"

#include <SDL_mixer.h>

#include <algorithm>

namespace Engine {

void AudioSource::Play() {
    Stop();
    if (!clip || !clip->nativeHandle() || !AudioOutput::IsOpen()) return;
    auto* chunk = static_cast<Mix_Chunk*>(clip->nativeHandle());
    m_Channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (m_Channel < 0) {
        Log::Warning("Sound '{0}' could not be played: {1}", clip->name, Mix_GetError());
        return;
    }
    m_Playing = clip;
    ApplyVolume();
}

void AudioSource::Stop() {
    if (IsPlaying()) Mix_HaltChannel(m_Channel);
    m_Channel = -1;
    m_Playing.reset();
}

bool AudioSource::IsPlaying() const {
    if (m_Channel < 0 || !m_Playing || !AudioOutput::IsOpen()) return false;
    return Mix_Playing(m_Channel) && Mix_GetChunk(m_Channel) == m_Playing->nativeHandle();
}

float AudioSource::effectiveVolume() const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * AudioListener::volume();
}

void AudioSource::ApplyVolume() {
    if (!IsPlaying()) return;
    int level = static_cast<int>(effectiveVolume() * MIX_MAX_VOLUME);
    Mix_Volume(m_Channel, level);
}

} // namespace Engine
