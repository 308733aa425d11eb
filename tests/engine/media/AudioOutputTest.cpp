/*
 * Plays clips and a video's sound through an output that records its voices, then through the real
 * module-backed one, with and without a usable device. A test puts its output into the engine's
 * services before it makes a clip, since clips are made on whichever output is there.
 * `AudioSource` and `VideoPlayer` then start voices on it, and the checks read those voices back.
 * Errors are compared as text, because callers are given the reason a sound could not be made.
 */
#include "FakeAudioOutput.h"
#include "FakeVideoDecoder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSource.h"
#include "engine/media/ModuleAudioOutput.h"
#include "engine/media/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::AudioOutput;
using Engine::AudioSource;
using Engine::FakeAudioOutput;
using Engine::GameObject;

std::vector<std::uint8_t> Silence(double seconds) {
    // Four bytes make a frame at 44100 frames a second, so one second is 176400 bytes. The cast
    // comes before the multiplication, which keeps the size a whole number of frames.
    return std::vector<std::uint8_t>(static_cast<std::size_t>(seconds * 44100) * 4, 0);
}

class AudioOutputTest : public ::testing::Test {
protected:
    Engine::Engine engine;
    // The initialiser uses `engine`, so it must stay declared after it. The engine owns the fake,
    // and this reference lasts as long as the service does.
    FakeAudioOutput& output = engine.services().Set<AudioOutput>(std::make_unique<FakeAudioOutput>());
};

TEST_F(AudioOutputTest, ASourceStartsStopsAndEndsWithItsHost) {
    auto made = AudioClip::FromPcm(Silence(1.0), "beep");
    ASSERT_TRUE(made) << made.error();
    // Refers into `made`, which therefore has to stay alive for the whole test.
    const Engine::AudioClipPtr& clip = *made;
    EXPECT_NEAR(clip->length(), 1.0, 1e-6);
    auto* object = GameObject::Create("Speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->volume = 0.5f;
    source->Play();
    ASSERT_EQ(output.voices.size(), 1u);
    EXPECT_EQ(output.voices[0].clip, "beep");
    EXPECT_EQ(output.voices[0].frames, 44100u);
    EXPECT_TRUE(output.voices[0].loop);
    EXPECT_FLOAT_EQ(output.voices[0].volume, 0.5f);
    EXPECT_TRUE(source->IsPlaying());

    // One clip at a time: playing again stops the first.
    source->Play();
    // `voices` keeps the stopped ones too, so its size counts starts, while `Playing` gives those
    // still sounding.
    ASSERT_EQ(output.voices.size(), 2u);
    EXPECT_TRUE(output.voices[0].stopped);
    EXPECT_EQ(output.Playing().size(), 1u);
    source->mute = true;
    // Passes the changed setting on to the voice that is already playing, which was started at
    // 0.5.
    source->ApplyVolume();
    EXPECT_FLOAT_EQ(output.voices[1].volume, 0);

    // A clip that reaches its end is no longer playing, and stopping it then stops nothing.
    output.Finish(1);
    EXPECT_FALSE(source->IsPlaying());
    source->Stop();
    // The voice ended by itself, so the source must not send a stop for it.
    EXPECT_FALSE(output.voices[1].stopped);

    struct Case {
        const char* name;
        void (*end)(GameObject*);
    };
    // Destroying has to be the last case, because `object` and `source` cannot be used after it.
    for (const Case c : {Case{"switched off", [](GameObject* o) { o->SetActive(false); }},
                         Case{"destroyed", [](GameObject* o) { Engine::Destroy(o); }}}) {
        SCOPED_TRACE(c.name);
        source->Play();
        ASSERT_TRUE(source->IsPlaying());
        // Each `Play` adds a voice at the end, so the index is taken afresh in each round.
        const std::size_t voice = output.voices.size() - 1;
        c.end(object);
        engine.Step();
        EXPECT_TRUE(output.voices[voice].stopped);
        EXPECT_TRUE(output.Playing().empty());
    }
}

TEST_F(AudioOutputTest, WithNoDeviceAtAllNothingIsMadeOrPlayed) {
    output.available = false;
    const auto fromPcm = AudioClip::FromPcm(Silence(0.1), "beep");
    EXPECT_FALSE(fromPcm);
    EXPECT_EQ(fromPcm.error(), "The sound device could not be opened: none in this test");
    // These four bytes are no sound either, yet the error is the device's: the output is asked
    // before the data is looked at.
    const auto decoded = AudioClip::Decode({1, 2, 3, 4}, "beep");
    EXPECT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), fromPcm.error());
    EXPECT_TRUE(output.voices.empty());
}

// Without the mixer's module nothing loads until something needs a sound; then every call says
// why, and the log says it once.
TEST(ModuleAudioOutputTest, WithoutItsModuleSoundsDoNotLoadAndSayWhy) {
    std::vector<std::string> warnings;
    // Listens from before the engine is made, so a warning given while it starts would be caught
    // as well.
    auto listener = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
        if (level == Engine::LogLevel::Warning) warnings.push_back(line);
    });
    Engine::Engine engine;
    auto& output =
        engine.services().Set<AudioOutput>(std::make_unique<Engine::ModuleAudioOutput>("no-such-audio"));
    // Setting the level is not a need for sound, so it must not load the module or warn.
    output.SetListenerVolume(0.5f);
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(output.FrameBytes(), 0);
    EXPECT_TRUE(warnings.empty()); // nothing was asked of the device yet
    const auto opened = output.Open();
    EXPECT_FALSE(opened);
    const std::string& error = opened.error();
    EXPECT_EQ(error.rfind("Sound is not available: no-such-audio.so is in none of ", 0), 0u) << error;
    const auto decoded = AudioClip::Decode({1, 2, 3, 4}, "beep");
    EXPECT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), error);
    const auto fromPcm = AudioClip::FromPcm(std::vector<std::uint8_t>(64), "beep");
    EXPECT_FALSE(fromPcm);
    EXPECT_EQ(fromPcm.error(), error);
    EXPECT_EQ(output.loaded(), nullptr);
    listener.Reset();
    // Opening, decoding and making a clip from samples have failed by now, three failures with the
    // same text, but a single warning was logged.
    EXPECT_EQ(warnings, std::vector<std::string>{error});
}

TEST_F(AudioOutputTest, AVideosSoundReachesTheOutputWhereThePicturesAre) {
    auto& decoder = engine.services().Set<Engine::VideoDecoder>(std::make_unique<Engine::FakeVideoDecoder>());
    decoder.defaultClip.hasAudio = true;
    decoder.defaultClip.duration = 2;
    auto* screen = GameObject::Create("Screen");
    auto* player = screen->AddComponent<Engine::VideoPlayer>();
    player->audioSource = screen->AddComponent<AudioSource>();
    player->url = "film.mp4";
    // With `playOwnAudio` off the film still runs but starts no voice, even though an audio source
    // is assigned.
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        player->playOwnAudio = own;
        // Drops the voices of the round before, so index 0 below is the one this round started.
        output.voices.clear();
        player->Play();
        engine.RunFor(0.25);
        ASSERT_TRUE(player->IsPlaying());
        if (!own) {
            EXPECT_TRUE(output.voices.empty());
            continue;
        }
        ASSERT_EQ(output.Playing().size(), 1u);
        const auto& voice = output.voices[0];
        EXPECT_EQ(voice.clip, "film.mp4");
        EXPECT_FALSE(voice.loop);
        // Started on the first frame, cut by the moment the pictures had already run.
        EXPECT_NEAR(static_cast<double>(voice.frames) / 44100, 2.0, 0.05);
        // The full two seconds are 88200 frames. The voice must have fewer, as it skips what the
        // pictures have already shown, but at most 2205 fewer by the check above.
        EXPECT_LT(voice.frames, 2u * 44100);
        player->Stop();
        EXPECT_TRUE(output.voices[0].stopped);
    }
}

TEST(AudioOutputEngines, FakesInOneEngineAndTheDesktopInTheNextShareNothing) {
    {
        Engine::Engine engine;
        auto& fake = engine.services().Set<AudioOutput>(std::make_unique<FakeAudioOutput>());
        auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->clip = AudioClip::FromPcm(Silence(0.5), "beep").value();
        // A static call, but the level belongs to the running engine: it reaches this engine's
        // voice and is back at 1 once the engine is gone.
        Engine::AudioListener::SetVolume(0.25f);
        source->Play();
        ASSERT_EQ(fake.Playing().size(), 1u);
        EXPECT_FLOAT_EQ(fake.voices[0].volume, 0.25f);
    }
    EXPECT_EQ(Engine::AudioListener::volume(), 1);
    // A machine whose sound device cannot be opened still plays, silently.
    setenv("SDL_AUDIODRIVER", "no-such-sound-driver", 1);
    // The driver set just above has a name SDL does not know, so opening the device is bound to
    // fail in the next engine.
    std::vector<std::string> warnings;
    auto listener = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
        if (level == Engine::LogLevel::Warning) warnings.push_back(line);
    });
    {
        Engine::Engine engine;
        // The default output is not there until something needs it; the decode below brings it
        // into being.
        EXPECT_EQ(engine.services().Find<AudioOutput>(), nullptr);
        EXPECT_EQ(Engine::AudioListener::volume(), 1); // the last engine's level went with it
        std::ifstream in(std::string(ZENTREL_SOURCE_DIR) + "/tests/engine/media/data/tone.mp3",
                         std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto decoded = AudioClip::Decode(bytes, "tone");
        ASSERT_TRUE(decoded) << decoded.error();
        const Engine::AudioClipPtr& clip = *decoded;
        // The desktop default: the mixer's module, loaded by the first decode.
        auto* output = dynamic_cast<Engine::ModuleAudioOutput*>(engine.services().Find<AudioOutput>());
        // The pointer is used from here on, so a null from the cast must end the test.
        ASSERT_NE(output, nullptr);
        ASSERT_NE(output->loaded(), nullptr);
        EXPECT_TRUE(output->IsOpen());
        EXPECT_NEAR(clip->length(), 0.5, 0.1);
        auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->clip = clip;
        source->Play();
        // Playing works as usual without a device, so callers need no special case for a silent
        // machine.
        EXPECT_TRUE(source->IsPlaying());
    }
    listener.Reset();
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0].rfind("No sound device (", 0), 0u) << warnings[0];
    // The fallback has put SDL's dummy driver into the environment. That setting belongs to the
    // process, so engines made later in this program start with it.
    EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
}

} // namespace
