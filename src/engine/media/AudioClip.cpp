/*
 * Builds clips in the format of the running engine's output, either from an encoded sound file or
 * from samples already in that format. Both ways obtain the output first, let it make the sound,
 * then copy its rate and channel count into the clip. They return null on failure, with the reason
 * in `error` if the caller passed one.
 */
#include "engine/media/AudioClip.h"

namespace Engine {
namespace {

std::shared_ptr<AudioClip> Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return nullptr;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::Made(AudioOutput& output, AudioOutput::Loaded loaded,
                                           std::string name) {
    // The constructor is private, so `make_shared` cannot reach it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_Sound = std::move(loaded.sound);
    clip->name = std::move(name);
    clip->m_Frequency = output.Frequency();
    clip->m_Channels = output.Channels();
    clip->m_Frames = loaded.frames;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::vector<std::uint8_t>& bytes, std::string name,
                                             std::string* error) {
    if (bytes.empty()) return Fail(error, "The sound data is empty");
    AudioOutput* output = AudioOutput::OfRunningEngine(error);
    if (!output) return nullptr;
    // Decoding opens the device, so the rate and channel count that `Made` reads afterwards are
    // those of the opened device.
    auto loaded = output->Decode(bytes, error);
    if (!loaded.sound) return nullptr;
    return Made(*output, std::move(loaded), std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::vector<std::uint8_t> pcm, std::string name,
                                              std::string* error) {
    AudioOutput* output = AudioOutput::OfRunningEngine(error);
    if (!output) return nullptr;
    std::string openError;
    // The frame size is that of the opened format, so the device must be open before it is asked
    // for.
    if (!output->Open(&openError)) return Fail(error, openError);
    const int frameBytes = output->FrameBytes();
    if (frameBytes <= 0) return Fail(error, "The sound device has no sample format");
    // Cuts off an incomplete last frame: with 4-byte frames, 10 bytes become 8, and 3 become 0,
    // which the next check refuses.
    pcm.resize(pcm.size() / static_cast<std::size_t>(frameBytes) * static_cast<std::size_t>(frameBytes));
    if (pcm.empty()) return Fail(error, "The sound data is empty");
    // The samples move into the clip first: the sound points at them where they stay.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_Pcm = std::move(pcm);
    auto loaded = output->Wrap(clip->m_Pcm.data(), clip->m_Pcm.size(), error);
    if (!loaded.sound) return nullptr;
    clip->m_Sound = std::move(loaded.sound);
    clip->name = std::move(name);
    clip->m_Frequency = output->Frequency();
    clip->m_Channels = output->Channels();
    clip->m_Frames = loaded.frames;
    return clip;
}

float AudioClip::length() const {
    // Frames count one sample for every channel together, so the channel count plays no part:
    // 88200 frames at 44100 Hz last 2 seconds.
    return m_Frequency > 0 ? static_cast<float>(m_Frames) / static_cast<float>(m_Frequency) : 0.0f;
}

} // namespace Engine
