/*
 * Feeds a short MP3 and some junk bytes to the decoder, and checks that the first gives a clip a
 * source can start and stop, and the second an error text. The response handler and
 * `AudioClip::Decode` are both used as ways in. Decoding needs a live engine, and one test checks
 * the refusal without it.
 */
#include "engine/media/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/media/AudioResponseHandler.h"
#include "engine/media/AudioSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::vector<std::uint8_t> Tone() {
    std::ifstream in(std::string(ZENTREL_SOURCE_DIR) + "/tests/engine/media/data/tone.mp3", std::ios::binary);
    // A missing file gives an empty vector, which the first test catches before decoding.
    return {std::istreambuf_iterator<char>(in), {}};
}

class AudioClipTest : public ::testing::Test {
protected:
    // The last argument keeps a driver the environment already names; otherwise the dummy one
    // stands in for real sound hardware.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

TEST_F(AudioClipTest, MpegAudioDecodesToAPlayableClip) {
    Engine::Engine engine; // clips are made on its sound output
    auto bytes = Tone();
    ASSERT_FALSE(bytes.empty());
    Engine::AudioResponseHandler handler(Engine::AudioType::MPEG, "tone");
    handler.Receive(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto clip = handler.audioClip();
    ASSERT_TRUE(clip) << handler.error();
    EXPECT_EQ(clip->name, "tone");
    EXPECT_NEAR(clip->length(), 0.5, 0.1);

    auto* source = Engine::GameObject::Create("Speaker")->AddComponent<Engine::AudioSource>();
    source->clip = clip;
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioClipTest, BytesThatAreNoSoundGiveNoClip) {
    const auto withoutEngine = Engine::AudioClip::Decode(Tone(), "tone");
    EXPECT_FALSE(withoutEngine);
    EXPECT_EQ(withoutEngine.error(), "No engine is running to play the sound");
    Engine::Engine engine;
    const auto junk = Engine::AudioClip::Decode({'j', 'u', 'n', 'k', 0, 1, 2}, "junk");
    EXPECT_FALSE(junk);
    // Compares the start alone, as the rest of the message is the decoder's own detail.
    EXPECT_EQ(junk.error().rfind("The data is not a sound in a known format: ", 0), 0u) << junk.error();
}

} // namespace
