#pragma once

#include "engine/core/BackEndModule.h"
#include "engine/media/AudioOutput.h"

#include <cstdint>

namespace Engine {

// The desktop sound device: SDL audio through its mixer, one voice per playing source. The
// device is closed with the engine that opened it; sounds it made stay valid after that. It
// lives in a module of its own (the mixer brings its decoders) and logs through `host`.
class SdlAudioOutput : public AudioOutput {
public:
    explicit SdlAudioOutput(const BackEndHost& host = {}) : m_Host(host) {}
    ~SdlAudioOutput() override;

    Result<void> Open() override;
    bool IsOpen() const override { return m_Open; }
    int Frequency() const override { return m_Frequency; }
    int Channels() const override { return m_Channels; }
    int FrameBytes() const override;
    void Close() override;

    Result<Loaded> Decode(const std::vector<std::uint8_t>& bytes) override;
    Result<Loaded> Wrap(const std::uint8_t* pcm, std::size_t bytes) override;

    Result<int> Play(const AudioClip& clip, bool loop) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice, const AudioClip& clip) const override;
    void SetVolume(int voice, float volume) override;

private:
    void Warn(const std::string& text) const;

    BackEndHost m_Host;
    bool m_Open = false;
    int m_Frequency = 0;
    int m_Channels = 0;
    std::uint16_t m_Format = 0;
};

} // namespace Engine
