/*
 * Stands in for a sound device by keeping a list of voices whose index is the voice number. Decode
 * and Wrap open the device on demand and return a marker sound with a frame count worked out from
 * the byte count; Play accepts only such sounds. Stop and SetVolume then change the recorded
 * entry, which tests read directly.
 */
#include "FakeAudioOutput.h"

#include "engine/media/AudioClip.h"

namespace Engine {
namespace {

// Carries no data; its type alone lets Play recognise, by dynamic_cast, a sound made here.
struct FakeSound : AudioOutput::Sound {};

} // namespace

bool FakeAudioOutput::Open(std::string* error) {
    if (m_Open) return true;
    // Counts failed attempts too, but not calls made while already open.
    ++opens;
    if (!available) {
        if (error) *error = "The sound device could not be opened: none in this test";
        return false;
    }
    m_Open = true;
    return true;
}

AudioOutput::Loaded FakeAudioOutput::Decode(const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (!Open(error)) return {};
    ++decoded;
    // The successful Open above is required: FrameBytes is 0 while closed and would divide by
    // zero. With two channels, 400 bytes give 100 frames.
    return {std::make_shared<FakeSound>(), bytes.size() / static_cast<std::size_t>(FrameBytes())};
}

AudioOutput::Loaded FakeAudioOutput::Wrap(const std::uint8_t*, std::size_t bytes, std::string* error) {
    if (!Open(error)) return {};
    return {std::make_shared<FakeSound>(), bytes / static_cast<std::size_t>(FrameBytes())};
}

int FakeAudioOutput::Play(const AudioClip& clip, bool loop, std::string* error) {
    if (!m_Open || !dynamic_cast<const FakeSound*>(clip.sound().get())) {
        if (error) *error = "not a sound of this output";
        return -1;
    }
    voices.push_back({clip.name, clip.sampleFrames(), loop, 1, true, false, clip.sound().get()});
    return static_cast<int>(voices.size()) - 1;
}

void FakeAudioOutput::Stop(int voice) {
    Voice& v = voices.at(static_cast<std::size_t>(voice));
    if (v.playing) v.stopped = true;
    v.playing = false;
}

bool FakeAudioOutput::IsPlaying(int voice, const AudioClip& clip) const {
    if (voice < 0 || static_cast<std::size_t>(voice) >= voices.size()) return false;
    const Voice& v = voices[static_cast<std::size_t>(voice)];
    // The sound must match as well, so a voice number does not answer for another clip.
    return v.playing && v.sound == clip.sound().get();
}

void FakeAudioOutput::SetVolume(int voice, float volume) {
    voices.at(static_cast<std::size_t>(voice)).volume = volume;
}

std::vector<const FakeAudioOutput::Voice*> FakeAudioOutput::Playing() const {
    std::vector<const Voice*> playing;
    for (const Voice& v : voices)
        if (v.playing) playing.push_back(&v);
    return playing;
}

} // namespace Engine
