#include "engine/media/SdlAudioOutput.h"

#include "engine/media/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <limits>

namespace Engine {
namespace {

class SdlSound : public AudioOutput::Sound {
public:
    explicit SdlSound(Mix_Chunk* chunk) : chunk(chunk) {}
    // Safe with the device closed too: the mixer then only frees the memory.
    ~SdlSound() override { Mix_FreeChunk(chunk); }
    Mix_Chunk* const chunk;
};

Mix_Chunk* ChunkOf(const AudioClip& clip) {
    auto* sound = dynamic_cast<const SdlSound*>(clip.sound().get());
    return sound ? sound->chunk : nullptr;
}

bool TryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

} // namespace

void SdlAudioOutput::Warn(const std::string& text) const {
    if (m_Host.write) m_Host.write(LogLevel::Warning, text);
}

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

bool SdlAudioOutput::Open(std::string* error) {
    if (m_Open) return true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    bool opened = TryOpen();
    if (!opened) {
        std::string reason = SDL_GetError();
        Warn("No sound device (" + reason + "); sound is decoded but not heard.");
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        opened = TryOpen();
    }
    if (!opened) {
        Fail(error, std::string("The sound device could not be opened: ") + SDL_GetError());
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    m_Open = true;
    m_Frequency = frequency;
    m_Channels = channels;
    m_Format = format;
    return true;
}

int SdlAudioOutput::FrameBytes() const {
    return m_Channels * (SDL_AUDIO_BITSIZE(m_Format) / 8);
}

void SdlAudioOutput::Close() {
    if (!m_Open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_Open = false;
    m_Frequency = m_Channels = 0;
    m_Format = 0;
}

AudioOutput::Loaded SdlAudioOutput::Decode(const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (!Open(error)) return {};
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        Fail(error, "The sound data is too large");
        return {};
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        Fail(error, SDL_GetError());
        return {};
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) {
        Fail(error, std::string("The data is not a sound in a known format: ") + Mix_GetError());
        return {};
    }
    const int frameBytes = FrameBytes();
    return {std::make_shared<SdlSound>(chunk),
            frameBytes > 0 ? chunk->alen / static_cast<Uint32>(frameBytes) : 0};
}

AudioOutput::Loaded SdlAudioOutput::Wrap(const std::uint8_t* pcm, std::size_t bytes, std::string* error) {
    if (!Open(error)) return {};
    const int frameBytes = FrameBytes();
    if (bytes > std::numeric_limits<Uint32>::max()) {
        Fail(error, "The sound data is too large");
        return {};
    }
    // The mixer takes the pointer as writable but only reads through it.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(pcm), static_cast<Uint32>(bytes));
    if (!chunk) {
        Fail(error, std::string("The sound cannot be played: ") + Mix_GetError());
        return {};
    }
    return {std::make_shared<SdlSound>(chunk),
            frameBytes > 0 ? bytes / static_cast<std::size_t>(frameBytes) : 0};
}

int SdlAudioOutput::Play(const AudioClip& clip, bool loop, std::string* error) {
    if (!m_Open) {
        Fail(error, "The sound device is not open");
        return -1;
    }
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) {
        Fail(error, "The sound was not made for this sound device");
        return -1;
    }
    const int voice = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (voice < 0) Fail(error, Mix_GetError());
    return voice;
}

void SdlAudioOutput::Stop(int voice) {
    if (m_Open && voice >= 0) Mix_HaltChannel(voice);
}

bool SdlAudioOutput::IsPlaying(int voice, const AudioClip& clip) const {
    if (!m_Open || voice < 0) return false;
    Mix_Chunk* chunk = ChunkOf(clip);
    return chunk && Mix_Playing(voice) && Mix_GetChunk(voice) == chunk;
}

void SdlAudioOutput::SetVolume(int voice, float volume) {
    if (!m_Open || voice < 0) return;
    Mix_Volume(voice, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace Engine
