#pragma once

#include "engine/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioClip;

// The sound device of one engine, shared by its clips and sources: an engine service, so a test
// installs one that only records. The desktop back end opens the machine's device on first use;
// where it has none the silent driver stands in, so clips still decode and "play".
class AudioOutput {
public:
    // The samples of a clip as the output holds them, ready to play; made by the output that
    // plays them. Freed with the last clip that holds it, even after its output has gone.
    class Sound {
    public:
        virtual ~Sound() = default;
    };

    struct Loaded {
        std::shared_ptr<Sound> sound;
        std::size_t frames = 0;
    };

    virtual ~AudioOutput() = default;

    virtual Result<void> Open() = 0;
    virtual bool IsOpen() const = 0;
    // Of the opened device; 0 until then.
    virtual int Frequency() const = 0;
    virtual int Channels() const = 0;
    // Bytes per sample frame of the opened format.
    virtual int FrameBytes() const = 0;
    virtual void Close() = 0;

    // A sound file (MPEG audio, Ogg Vorbis, WAV, ...) converted to the device's format; no
    // sound, with a reason, when the bytes are not one. Opens the device first.
    virtual Result<Loaded> Decode(const std::vector<std::uint8_t>& bytes) = 0;
    // Samples already in the device's format; the sound only points at them, so they must
    // outlive it.
    virtual Result<Loaded> Wrap(const std::uint8_t* pcm, std::size_t bytes) = 0;

    // Starts `clip` on a free voice and returns the voice (0 or more), or why it did not start.
    virtual Result<int> Play(const AudioClip& clip, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    // Whether `voice` still plays `clip` (it may have ended, or been given to another clip).
    virtual bool IsPlaying(int voice, const AudioClip& clip) const = 0;
    // 0 (silent) to 1 (full) for what plays on `voice`.
    virtual void SetVolume(int voice, float volume) = 0;

    // The listener's level (`AudioListener`), 0 to 1, which scales every source that starts.
    void SetListenerVolume(float volume);
    float listenerVolume() const { return m_ListenerVolume; }

    static std::unique_ptr<AudioOutput> CreateDesktop();
    // The running engine's output; a failure when no engine runs.
    static Result<AudioOutput*> OfRunningEngine();

private:
    float m_ListenerVolume = 1;
};

} // namespace Engine
