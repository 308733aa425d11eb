#include "engine/media/ModuleAudioOutput.h"

namespace Engine {

std::unique_ptr<AudioOutput> AudioOutput::CreateDesktop() {
    return std::make_unique<ModuleAudioOutput>();
}

bool ModuleAudioOutput::Load(std::string* error) {
    if (m_Output.Load()) return true;
    if (error) *error = m_Output.unavailable();
    return false;
}

bool ModuleAudioOutput::Open(std::string* error) {
    return Load(error) && m_Output->Open(error);
}

void ModuleAudioOutput::Close() {
    if (m_Output) m_Output->Close();
}

AudioOutput::Loaded ModuleAudioOutput::Decode(const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (!Load(error)) return {};
    return m_Output->Decode(bytes, error);
}

AudioOutput::Loaded ModuleAudioOutput::Wrap(const std::uint8_t* pcm, std::size_t bytes, std::string* error) {
    if (!Load(error)) return {};
    return m_Output->Wrap(pcm, bytes, error);
}

int ModuleAudioOutput::Play(const AudioClip& clip, bool loop, std::string* error) {
    if (!Load(error)) return -1;
    return m_Output->Play(clip, loop, error);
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
