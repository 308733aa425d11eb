#pragma once

#include "engine/core/LazyBackEnd.h"
#include "engine/media/AudioOutput.h"

#include <memory>
#include <string>

namespace Engine {

// The desktop sound device as the engine sees it: the mixer and its decoders live in a back-end
// module that is loaded when the first sound is opened, decoded or played, so a start that plays
// nothing never loads them. Without the module nothing opens, and every call says why.
class ModuleAudioOutput : public AudioOutput {
public:
    // `module` is the module's name (tests point it at one that does not exist).
    explicit ModuleAudioOutput(std::string module = "audio-sdlmixer")
        : m_Output(std::move(module), "ZentrelCreateAudioOutput", "Sound is not available") {}

    Result<void> Open() override;
    bool IsOpen() const override { return m_Output && m_Output->IsOpen(); }
    int Frequency() const override { return m_Output ? m_Output->Frequency() : 0; }
    int Channels() const override { return m_Output ? m_Output->Channels() : 0; }
    int FrameBytes() const override { return m_Output ? m_Output->FrameBytes() : 0; }
    void Close() override;

    Result<Loaded> Decode(const std::vector<std::uint8_t>& bytes) override;
    Result<Loaded> Wrap(const std::uint8_t* pcm, std::size_t bytes) override;

    Result<int> Play(const AudioClip& clip, bool loop) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice, const AudioClip& clip) const override;
    void SetVolume(int voice, float volume) override;

    // The module's output, once loaded; null before and when it is not available.
    AudioOutput* loaded() const { return m_Output.get(); }

private:
    // Loads the module on first use; a failure, with the reason, when it is not available.
    Result<void> Load();

    LazyBackEnd<AudioOutput> m_Output;
};

} // namespace Engine
