/*
 * Plays sounds through SDL_mixer. Open sets up the device and records the format it really got;
 * Decode and Wrap open it themselves if needed, since the chunks they build depend on that format,
 * and Play requires it to be open already. A sound holds its mixer chunk, and a voice is a mixer
 * channel number.
 */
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

// Null when the clip has no sound or its sound came from another kind of output; callers must
// check.
Mix_Chunk* ChunkOf(const AudioClip& clip) {
    auto* sound = dynamic_cast<const SdlSound*>(clip.sound().get());
    return sound ? sound->chunk : nullptr;
}

// SDL counts subsystem starts, so a failed open gives its start back, and a successful one is
// balanced in Close.
bool TryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

void SdlAudioOutput::Warn(const std::string& text) const {
    if (m_Host.write) m_Host.write(LogLevel::Warning, text);
}

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

Result<void> SdlAudioOutput::Open() {
    if (m_Open) return {};
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    bool opened = TryOpen();
    if (!opened) {
        // Copied now because the second attempt may overwrite SDL's error text.
        std::string reason = SDL_GetError();
        Warn("No sound device (" + reason + "); sound is decoded but not heard.");
        // SDL reads this variable when its audio subsystem starts, so it must be set before the
        // retry.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        opened = TryOpen();
    }
    if (!opened) return Failure{std::string("The sound device could not be opened: ") + SDL_GetError()};
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may settle on another rate or channel count than TryOpen asked for; frame sizes
    // must follow the real one.
    Mix_QuerySpec(&frequency, &format, &channels);
    m_Open = true;
    m_Frequency = frequency;
    m_Channels = channels;
    m_Format = format;
    return {};
}

// Bytes for one sample on every channel: 16-bit stereo gives 2 * (16 / 8) = 4. It is 0 while
// closed, hence the checks before dividing by it.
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

Result<AudioOutput::Loaded> SdlAudioOutput::Decode(const std::vector<std::uint8_t>& bytes) {
    if (auto open = Open(); !open) return Failure{open.error()};
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Failure{"The sound data is too large"};
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return Failure{SDL_GetError()};
    // The 1 makes the mixer close `rw`, on failure too. The samples come out converted to the
    // device's format, so at 4 bytes a frame 176,400 bytes count as 44,100 frames.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) return Failure{std::string("The data is not a sound in a known format: ") + Mix_GetError()};
    const int frameBytes = FrameBytes();
    return Loaded{std::make_shared<SdlSound>(chunk),
                  frameBytes > 0 ? chunk->alen / static_cast<Uint32>(frameBytes) : 0};
}

// The samples are neither copied nor converted: `pcm` must already be in the device's format and
// outlive the returned sound.
Result<AudioOutput::Loaded> SdlAudioOutput::Wrap(const std::uint8_t* pcm, std::size_t bytes) {
    if (auto open = Open(); !open) return Failure{open.error()};
    const int frameBytes = FrameBytes();
    if (bytes > std::numeric_limits<Uint32>::max()) return Failure{"The sound data is too large"};
    // The mixer takes the pointer as writable but only reads through it.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(pcm), static_cast<Uint32>(bytes));
    if (!chunk) return Failure{std::string("The sound cannot be played: ") + Mix_GetError()};
    return Loaded{std::make_shared<SdlSound>(chunk),
                  frameBytes > 0 ? bytes / static_cast<std::size_t>(frameBytes) : 0};
}

Result<int> SdlAudioOutput::Play(const AudioClip& clip, bool loop) {
    if (!m_Open) return Failure{"The sound device is not open"};
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return Failure{"The sound was not made for this sound device"};
    // Channel -1 picks a free channel, and the call fails when none is left. The last argument
    // counts repeats: 0 plays once, -1 loops without end.
    const int voice = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (voice < 0) return Failure{Mix_GetError()};
    return voice;
}

void SdlAudioOutput::Stop(int voice) {
    if (m_Open && voice >= 0) Mix_HaltChannel(voice);
}

bool SdlAudioOutput::IsPlaying(int voice, const AudioClip& clip) const {
    if (!m_Open || voice < 0) return false;
    Mix_Chunk* chunk = ChunkOf(clip);
    // Channel numbers are reused, so a busy channel may by now be playing another clip; comparing
    // chunks tells them apart.
    return chunk && Mix_Playing(voice) && Mix_GetChunk(voice) == chunk;
}

void SdlAudioOutput::SetVolume(int voice, float volume) {
    if (!m_Open || voice < 0) return;
    // The clamp also matters below zero, as the mixer takes a volume of -1 as a query and changes
    // nothing.
    Mix_Volume(voice, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace Engine
