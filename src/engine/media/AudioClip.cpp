#include "engine/media/AudioClip.h"

#include "engine/media/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace Engine {

AudioClip::~AudioClip() {
    if (m_Chunk && AudioOutput::IsOpen()) Mix_FreeChunk(static_cast<Mix_Chunk*>(m_Chunk));
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::vector<std::uint8_t>& bytes, std::string name,
                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.empty()) return fail("The sound data is empty");
    std::string openError;
    if (!AudioOutput::Open(&openError)) return fail(openError);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) return fail(std::string("The data is not a sound in a known format: ") + Mix_GetError());
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_Chunk = chunk;
    clip->name = std::move(name);
    clip->m_Frequency = AudioOutput::Frequency();
    clip->m_Channels = AudioOutput::Channels();
    const int frameBytes = AudioOutput::FrameBytes();
    clip->m_Frames = frameBytes > 0 ? chunk->alen / static_cast<Uint32>(frameBytes) : 0;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::vector<std::uint8_t> pcm, std::string name,
                                              std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    std::string openError;
    if (!AudioOutput::Open(&openError)) return fail(openError);
    const int frameBytes = AudioOutput::FrameBytes();
    if (frameBytes <= 0) return fail("The sound device has no sample format");
    pcm.resize(pcm.size() / static_cast<std::size_t>(frameBytes) * static_cast<std::size_t>(frameBytes));
    if (pcm.empty()) return fail("The sound data is empty");
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_Pcm = std::move(pcm);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(clip->m_Pcm.data(), static_cast<Uint32>(clip->m_Pcm.size()));
    if (!chunk) return fail(std::string("The sound cannot be played: ") + Mix_GetError());
    clip->m_Chunk = chunk;
    clip->name = std::move(name);
    clip->m_Frequency = AudioOutput::Frequency();
    clip->m_Channels = AudioOutput::Channels();
    clip->m_Frames = clip->m_Pcm.size() / static_cast<std::size_t>(frameBytes);
    return clip;
}

float AudioClip::length() const {
    return m_Frequency > 0 ? static_cast<float>(m_Frames) / static_cast<float>(m_Frequency) : 0.0f;
}

} // namespace Engine
