/*
 * Forwards sound calls to the back end held in m_Output. Opening, decoding, wrapping and playing
 * go through Load first and return its failure as their own. Closing, stopping, volume changes and
 * playback queries reach the back end only if it is already there, so they never cause a load.
 */
#include "engine/media/ModuleAudioOutput.h"

namespace Engine {

std::unique_ptr<AudioOutput> AudioOutput::CreateDesktop() {
    return std::make_unique<ModuleAudioOutput>();
}

Result<void> ModuleAudioOutput::Load() {
    if (m_Output.Load()) return {};
    return Failure{m_Output.unavailable()};
}

Result<void> ModuleAudioOutput::Open() {
    if (auto loaded = Load(); !loaded) return loaded;
    return m_Output->Open();
}

void ModuleAudioOutput::Close() {
    if (m_Output) m_Output->Close();
}

Result<AudioOutput::Loaded> ModuleAudioOutput::Decode(const std::vector<std::uint8_t>& bytes) {
    if (auto loaded = Load(); !loaded) return Failure{loaded.error()};
    return m_Output->Decode(bytes);
}

Result<AudioOutput::Loaded> ModuleAudioOutput::Wrap(const std::uint8_t* pcm, std::size_t bytes) {
    if (auto loaded = Load(); !loaded) return Failure{loaded.error()};
    return m_Output->Wrap(pcm, bytes);
}

// Loading is not opening: the SDL output refuses Play until its Open, Decode or Wrap has opened
// the device.
Result<int> ModuleAudioOutput::Play(const AudioClip& clip, bool loop) {
    if (auto loaded = Load(); !loaded) return Failure{loaded.error()};
    return m_Output->Play(clip, loop);
}

void ModuleAudioOutput::Stop(int voice) {
    if (m_Output) m_Output->Stop(voice);
}

bool ModuleAudioOutput::IsPlaying(int voice, const AudioClip& clip) const {
    return m_Output && m_Output->IsPlaying(voice, clip);
}

void ModuleAudioOutput::SetVolume(int voice, float volume) {
    if (m_Output) m_Output->SetVolume(voice, volume);
}

} // namespace Engine
