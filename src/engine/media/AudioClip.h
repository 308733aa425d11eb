#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A decoded sound, ready to play through an `AudioSource`.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // MPEG audio, Ogg Vorbis, WAV and the other formats the mixer reads; nothing, with a
    // reason in `error`, when the bytes are not a sound it can read.
    static std::shared_ptr<AudioClip> Decode(const std::vector<std::uint8_t>& bytes, std::string name = {},
                                             std::string* error = nullptr);
    // Samples already in the sound device's own format (a video's sound track, see
    // `AudioOutput`): signed 16-bit, interleaved, at its rate and channel count.
    static std::shared_ptr<AudioClip> FromPcm(std::vector<std::uint8_t> pcm, std::string name = {},
                                              std::string* error = nullptr);

    std::string name;
    float length() const; // seconds
    int frequency() const { return m_Frequency; }
    int channels() const { return m_Channels; }
    std::size_t sampleFrames() const { return m_Frames; }

    // The mixer's own chunk, for `AudioSource`.
    void* nativeHandle() const { return m_Chunk; }

private:
    AudioClip() = default;
    void* m_Chunk = nullptr;
    std::vector<std::uint8_t> m_Pcm; // the samples of a `FromPcm` clip, which the chunk only points at
    int m_Frequency = 0;
    int m_Channels = 0;
    std::size_t m_Frames = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

} // namespace Engine
