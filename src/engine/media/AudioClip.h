#pragma once

#include "engine/core/Result.h"
#include "engine/media/AudioOutput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A decoded sound, ready to play through an `AudioSource`. Made on the running engine's
// `AudioOutput`, in its format.
class AudioClip {
public:
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // MPEG audio, Ogg Vorbis, WAV and the other formats the output reads; a failure, with its
    // reason, when the bytes are not a sound it can read or no engine runs. Never a null clip.
    static Result<std::shared_ptr<AudioClip>> Decode(const std::vector<std::uint8_t>& bytes,
                                                     std::string name = {});
    // Samples already in the output's own format (a video's sound track): signed 16-bit,
    // interleaved, at its rate and channel count.
    static Result<std::shared_ptr<AudioClip>> FromPcm(std::vector<std::uint8_t> pcm, std::string name = {});

    std::string name;
    float length() const; // seconds
    int frequency() const { return m_Frequency; }
    int channels() const { return m_Channels; }
    std::size_t sampleFrames() const { return m_Frames; }

    // The output's own form of the samples, for the output that plays it.
    const std::shared_ptr<AudioOutput::Sound>& sound() const { return m_Sound; }

private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Made(AudioOutput& output, AudioOutput::Loaded loaded, std::string name);

    std::vector<std::uint8_t> m_Pcm; // the samples of a `FromPcm` clip, which the sound only points at
    std::shared_ptr<AudioOutput::Sound> m_Sound; // after m_Pcm, so it goes first
    int m_Frequency = 0;
    int m_Channels = 0;
    std::size_t m_Frames = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

} // namespace Engine
