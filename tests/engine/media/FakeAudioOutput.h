#pragma once

#include "engine/media/AudioOutput.h"

#include <string>
#include <vector>

namespace Engine {

// A sound device that plays nothing and records everything: each voice started, with its clip,
// loop flag and volume, and whether it was stopped. A voice plays until it is stopped or the
// test ends it with `Finish`, as a clip reaching its end would.
class FakeAudioOutput : public AudioOutput {
public:
    struct Voice {
        std::string clip;
        std::size_t frames = 0;
        bool loop = false;
        float volume = 1;
        bool playing = true;
        bool stopped = false; // by a call, not by reaching its end
        const Sound* sound = nullptr;
    };

    Result<void> Open() override;
    bool IsOpen() const override { return m_Open; }
    int Frequency() const override { return m_Open ? frequency : 0; }
    int Channels() const override { return m_Open ? channels : 0; }
    int FrameBytes() const override { return m_Open ? channels * 2 : 0; }
    void Close() override { m_Open = false; }

    // Any bytes "decode" to as many frames as they would hold as samples.
    Result<Loaded> Decode(const std::vector<std::uint8_t>& bytes) override;
    Result<Loaded> Wrap(const std::uint8_t* pcm, std::size_t bytes) override;

    Result<int> Play(const AudioClip& clip, bool loop) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice, const AudioClip& clip) const override;
    void SetVolume(int voice, float volume) override;

    void Finish(int voice) { voices.at(static_cast<std::size_t>(voice)).playing = false; }
    // Voices still playing.
    std::vector<const Voice*> Playing() const;

    int frequency = 44100;
    int channels = 2;
    bool available = true; // false: no device at all, the silent one included
    int opens = 0;
    std::size_t decoded = 0;   // sound files read
    std::vector<Voice> voices; // every voice started, its index the voice's number

private:
    bool m_Open = false;
};

} // namespace Engine
