/*
 * Builds clips from encoded bytes or raw samples through the running engine's audio output, and
 * copies the output's frequency and channel count into them. Encoded bytes are needed only during
 * the call, while raw samples move into the clip, which keeps them for as long as its sound points
 * at them. A failed step returns its error and no clip.
 */
#include "engine/media/AudioClip.h"

namespace Engine {

std::shared_ptr<AudioClip> AudioClip::Made(AudioOutput& output, AudioOutput::Loaded loaded,
                                           std::string name) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_Sound = std::move(loaded.sound);
    clip->name = std::move(name);
    clip->m_Frequency = output.Frequency();
    clip->m_Channels = output.Channels();
    clip->m_Frames = loaded.frames;
    return clip;
}

Result<std::shared_ptr<AudioClip>> AudioClip::Decode(const std::vector<std::uint8_t>& bytes,
                                                     std::string name) {
    if (bytes.empty()) return Failure{"The sound data is empty"};
    auto output = AudioOutput::OfRunningEngine();
    if (!output) return Failure{output.error()};
    auto loaded = (*output)->Decode(bytes);
    if (!loaded) return Failure{loaded.error()};
    return Made(**output, std::move(*loaded), std::move(name));
}

Result<std::shared_ptr<AudioClip>> AudioClip::FromPcm(std::vector<std::uint8_t> pcm, std::string name) {
    auto running = AudioOutput::OfRunningEngine();
    if (!running) return Failure{running.error()};
    AudioOutput* output = *running;
    if (auto open = output->Open(); !open) return Failure{open.error()};
    // Asked only once the device is open, and checked because the rounding below divides by it.
    const int frameBytes = output->FrameBytes();
    if (frameBytes <= 0) return Failure{"The sound device has no sample format"};
    // Cuts a trailing partial frame: with 4-byte frames, 10 bytes become 8, and 3 become 0, which
    // is refused next.
    pcm.resize(pcm.size() / static_cast<std::size_t>(frameBytes) * static_cast<std::size_t>(frameBytes));
    if (pcm.empty()) return Failure{"The sound data is empty"};
    // The samples move into the clip first: the sound points at them where they stay.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    // `m_Pcm` must not be resized or reassigned after the wrap, as that could move the samples.
    clip->m_Pcm = std::move(pcm);
    auto loaded = output->Wrap(clip->m_Pcm.data(), clip->m_Pcm.size());
    if (!loaded) return Failure{loaded.error()};
    clip->m_Sound = std::move(loaded->sound);
    clip->name = std::move(name);
    clip->m_Frequency = output->Frequency();
    clip->m_Channels = output->Channels();
    clip->m_Frames = loaded->frames;
    return clip;
}

float AudioClip::length() const {
    // In seconds: 22050 frames at 44100 Hz give 0.5. A zero frequency gives 0 instead of a
    // division by zero.
    return m_Frequency > 0 ? static_cast<float>(m_Frames) / static_cast<float>(m_Frequency) : 0.0f;
}

} // namespace Engine
