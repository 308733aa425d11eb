/*
 * Acts as a sound device for tests by keeping records instead of making sound. Decode and Wrap
 * open the output on demand, Play needs it already open, and every voice started becomes an entry
 * in `voices` whose index is the number returned. The methods here only append to that list, so a
 * number stays valid after its voice ends.
 */
#include "FakeAudioOutput.h"

#include "engine/media/AudioClip.h"

namespace Engine {
namespace {

struct FakeSound : AudioOutput::Sound {};

} // namespace

Result<void> FakeAudioOutput::Open() {
    if (m_Open) return {};
    ++opens;
    if (!available) return Failure{"The sound device could not be opened: none in this test"};
    m_Open = true;
    return {};
}

Result<AudioOutput::Loaded> FakeAudioOutput::Decode(const std::vector<std::uint8_t>& bytes) {
    // Opening comes first because FrameBytes() is 0 while closed and is the divisor below. With
    // two channels, 400 bytes make 100 frames.
    if (auto open = Open(); !open) return Failure{open.error()};
    ++decoded;
    return Loaded{std::make_shared<FakeSound>(), bytes.size() / static_cast<std::size_t>(FrameBytes())};
}

Result<AudioOutput::Loaded> FakeAudioOutput::Wrap(const std::uint8_t*, std::size_t bytes) {
    if (auto open = Open(); !open) return Failure{open.error()};
    return Loaded{std::make_shared<FakeSound>(), bytes / static_cast<std::size_t>(FrameBytes())};
}

Result<int> FakeAudioOutput::Play(const AudioClip& clip, bool loop) {
    if (!m_Open || !dynamic_cast<const FakeSound*>(clip.sound().get()))
        return Failure{"not a sound of this output"};
    voices.push_back({clip.name, clip.sampleFrames(), loop, 1, true, false, clip.sound().get()});
    return static_cast<int>(voices.size()) - 1;
}

void FakeAudioOutput::Stop(int voice) {
    Voice& v = voices.at(static_cast<std::size_t>(voice));
    // A voice that has already ended keeps `stopped` false.
    if (v.playing) v.stopped = true;
    v.playing = false;
}

bool FakeAudioOutput::IsPlaying(int voice, const AudioClip& clip) const {
    if (voice < 0 || static_cast<std::size_t>(voice) >= voices.size()) return false;
    const Voice& v = voices[static_cast<std::size_t>(voice)];
    return v.playing && v.sound == clip.sound().get();
}

void FakeAudioOutput::SetVolume(int voice, float volume) {
    voices.at(static_cast<std::size_t>(voice)).volume = volume;
}

std::vector<const FakeAudioOutput::Voice*> FakeAudioOutput::Playing() const {
    // The pointers lead into `voices`, so a later Play may invalidate them.
    std::vector<const Voice*> playing;
    for (const Voice& v : voices)
        if (v.playing) playing.push_back(&v);
    return playing;
}

} // namespace Engine
