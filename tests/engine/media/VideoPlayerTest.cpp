/*
 * Runs video playback on short clips made with the ffmpeg command line, and checks which frame is
 * shown, how playback ends, which files are refused and that decoding threads go away. SetUp gives
 * each test its own engine, player and desktop decoder. Frame waits for the decoder and then steps
 * the engine by a fixed time, so the engine clock, not the speed of the machine, decides which
 * picture is due. The clips lie in one scratch folder that the tests share and the suite's
 * teardown removes.
 */
#include "engine/media/VideoPlayer.h"
#include "ProcessThreads.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/media/AudioSource.h"
#include "engine/media/ModuleVideoDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A clip whose red channel counts its frames (luma 7 a frame, about 8 in red), so a picture tells which one
// it is.
fs::path Scratch() {
    // Made once per process on first use; the process id keeps test runs side by side out of each
    // other's folder.
    static const fs::path dir = [] {
        fs::path d = fs::path(::testing::TempDir()) / ("zentrel-video-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A clip that exists is reused by name alone, so one name must always go with the same length and
// sound, as "whole.mp4" does in two tests. The result is empty when ffmpeg fails, which callers
// assert against before playing.
std::string MakeCountingVideo(const std::string& name, double seconds, bool withSound) {
    const fs::path path = Scratch() / name;
    if (fs::exists(path)) return path.string();
    // Frame N has luma 16 + 7N: frame 0 is video black at 16, and frame 29, the last of a
    // one-second clip, is 219, still below video white at 235.
    std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"color=c=black:s=96x54:r=30:d=" +
                          std::to_string(seconds) + ",format=yuv444p,geq=lum='16+N*7':cb=128:cr=128\"";
    if (withSound) command += " -f lavfi -i \"sine=frequency=440:duration=" + std::to_string(seconds) + "\"";
    // Lossless coding and full chroma keep the luma as drawn; a lossy clip would blur the count
    // that ShownRed reads back.
    command += " -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv444p -g 10";
    if (withSound) command += " -c:a aac -shortest";
    command += " \"" + path.string() + "\"";
    if (std::system(command.c_str()) != 0) return {};
    return path.string();
}

class VideoPlayerTest : public ::testing::Test {
protected:
    // The last argument 0 leaves a driver already chosen in the environment in place.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    static void TearDownTestSuite() { fs::remove_all(Scratch()); }

    void SetUp() override {
        // The desktop decoder, so every case here also goes through the FFmpeg module.
        m_Engine.services().Set<Engine::VideoDecoder>(Engine::VideoDecoder::CreateDesktop());
        m_Object = Engine::GameObject::Create("Screen");
        m_Player = m_Object->AddComponent<Engine::VideoPlayer>();
    }

    // Steps the engine like a 60 Hz display; only the test waits for the decoder, between frames.
    void Frame(float dt = 1.0f / 60.0f) {
        // There is no stream before Play or after Stop, and then the engine steps without waiting.
        // Waiting for the time the step will reach keeps a slow decoder from making frames late.
        if (auto* stream = m_Player->stream()) stream->WaitUntilDecoded(m_Player->time() + dt);
        m_Engine.Step(dt);
    }

    int ShownRed() const {
        const auto& px = m_Player->targetTexture->pixels();
        // Half the pixel count in bytes, rounded down to the start of a four-byte pixel, where red
        // lies. A 64x36 picture has 9216 bytes, so this reads byte 1152: column 32 of row 4, away
        // from the edges.
        return px[(px.size() / 8) & ~std::size_t{3}];
    }

    Engine::Engine m_Engine;
    Engine::GameObject* m_Object = nullptr;
    Engine::VideoPlayer* m_Player = nullptr;
};

TEST_F(VideoPlayerTest, FramesFollowTheEngineClockKeepingProportions) {
    const std::string path = MakeCountingVideo("counting.mp4", 1.0, false);
    ASSERT_FALSE(path.empty());
    m_Player->url = path;
    m_Player->maxTextureSize = 64;
    m_Player->Play();
    int worstLate = 0;
    // 55 steps of 1/60 s reach about 0.92 s, short of the clip's end, so the player must still be
    // playing on every step.
    for (int i = 0; i < 55; ++i) {
        Frame();
        ASSERT_TRUE(m_Player->IsPlaying()) << m_Player->lastError();
        // The small addition absorbs rounding of the clock: 0.09999999 s * 30 is 2.9999997, which
        // would otherwise count as frame 2 instead of 3.
        const auto due = static_cast<std::int64_t>(std::floor(m_Player->time() * 30 + 1e-6));
        ASSERT_LE(m_Player->frame(), due);
        worstLate = std::max<int>(worstLate, static_cast<int>(due - m_Player->frame()));
        // Seven luma steps widen to 7 * 255 / 219, about 8.15 in red, so frame 10 should show
        // about 81.5. The tolerance of 3.5 is under half a step, so a neighbouring frame cannot
        // pass for the reported one.
        EXPECT_NEAR(ShownRed(), m_Player->frame() * 7 * 255.0 / 219.0, 3.5) << "frame " << m_Player->frame();
    }
    EXPECT_LE(worstLate, 1);
    // The 96x54 clip is scaled to the limit of 64 on its longer side, and 54 * 64 / 96 gives 36.
    EXPECT_EQ(m_Player->targetTexture->width(), 64);
    EXPECT_EQ(m_Player->targetTexture->height(), 36);
    EXPECT_NEAR(m_Player->aspectRatio(), 16.0f / 9.0f, 0.01f);
    EXPECT_TRUE(m_Player->targetTexture->streaming);
}

TEST_F(VideoPlayerTest, EndsOnceAfterTheLastFrameAndStopsOnRequest) {
    const std::string path = MakeCountingVideo("short.mp4", 0.5, false);
    ASSERT_FALSE(path.empty());
    int ends = 0;
    m_Player->loopPointReached = [&](Engine::VideoPlayer&) { ++ends; };
    m_Player->url = path;
    m_Player->Play();
    // One second of steps for half a second of video, so a second report of the end would have
    // time to show up in the count.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_FALSE(m_Player->IsPlaying());
    EXPECT_EQ(ends, 1);
    // Half a second at 30 frames a second is 15 frames, numbered from 0.
    EXPECT_EQ(m_Player->frame(), 14);

    // Playing again after the end starts from the beginning. Ten steps make 1/6 s, where frame 5
    // is due; asking for 3 leaves some slack.
    m_Player->Play();
    for (int i = 0; i < 10; ++i)
        Frame();
    ASSERT_TRUE(m_Player->IsPlaying());
    const auto shown = m_Player->frame();
    EXPECT_GE(shown, 3);
    m_Player->Stop();
    EXPECT_FALSE(m_Player->IsPlaying());
    EXPECT_EQ(m_Player->stream(), nullptr);
    for (int i = 0; i < 30; ++i)
        Frame();
    // Stop keeps the number of the last frame shown, and it does not count as reaching the end.
    EXPECT_EQ(m_Player->frame(), shown);
    EXPECT_EQ(ends, 1);
}

TEST_F(VideoPlayerTest, ABrokenFileReportsAnErrorAndPlaysNothing) {
    const fs::path dir = Scratch();
    const std::string good = MakeCountingVideo("whole.mp4", 1.0, false);
    ASSERT_FALSE(good.empty());
    {
        std::ofstream(dir / "garbage.mp4", std::ios::binary) << "this is not a video at all";
        std::ifstream in(good, std::ios::binary);
        // Unlike the garbage file, this one begins as a real MP4 does and breaks off after 600
        // bytes. The third name in the loop below is never created.
        std::string head(600, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(dir / "truncated.mp4", std::ios::binary) << head;
    }
    for (const std::string name : {"garbage.mp4", "truncated.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        std::string reported;
        // Set anew each round, because the callback refers to that round's own string.
        m_Player->errorReceived = [&](Engine::VideoPlayer&, const std::string& why) { reported = why; };
        m_Player->url = (dir / name).string();
        m_Player->Play();
        // The failure may arrive some frames after Play, so up to five are stepped, and fewer once
        // the player has given up.
        for (int i = 0; i < 5 && m_Player->IsPlaying(); ++i)
            Frame();
        EXPECT_FALSE(m_Player->IsPlaying());
        EXPECT_FALSE(reported.empty());
        EXPECT_EQ(m_Player->lastError(), reported);
        EXPECT_EQ(m_Player->frame(), -1);
    }
}

// An install without the FFmpeg module (or with one whose libraries are gone) still runs: each
// video fails with the reason, which the log says once.
TEST_F(VideoPlayerTest, WithoutItsModuleEveryVideoFailsWithTheReason) {
    std::vector<std::string> warnings;
    auto listener = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
        if (level == Engine::LogLevel::Warning) warnings.push_back(line);
    });
    // Replaces the decoder from SetUp before anything is played.
    m_Engine.services().Set<Engine::VideoDecoder>(
        std::make_unique<Engine::ModuleVideoDecoder>("no-such-video"));
    const std::string good = MakeCountingVideo("whole.mp4", 1.0, false);
    ASSERT_FALSE(good.empty());
    // Two rounds must give two error reports to the player but a single warning in the log.
    for (int i = 0; i < 2; ++i) {
        std::string reported;
        m_Player->errorReceived = [&](Engine::VideoPlayer&, const std::string& why) { reported = why; };
        m_Player->url = good;
        m_Player->Play();
        for (int f = 0; f < 5 && m_Player->IsPlaying(); ++f)
            Frame();
        EXPECT_FALSE(m_Player->IsPlaying());
        // A match at position 0 means the text starts this way; the folders listed after it are
        // left open.
        EXPECT_EQ(reported.rfind("Video playback is not available: no-such-video.so is in none of ", 0), 0u)
            << reported;
    }
    listener.Reset();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Video playback is not available: ", 0), 0u) << warnings[0];
}

// A file that FFmpeg could read but is no video of ours is refused: a picture named .mp4, a
// container whose track is a picture codec, and a playlist that names another file.
TEST_F(VideoPlayerTest, OnlyVideoContainersAndCodecsArePlayed) {
    const fs::path dir = Scratch();
    const std::string good = MakeCountingVideo("played.mp4", 0.5, false);
    ASSERT_FALSE(good.empty());
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=32x18:r=10:d=0.5 ";
    // The output format is forced, so the file holds a bare PNG despite its name.
    ASSERT_EQ(
        std::system(
            (make + "-frames:v 1 -f image2 -c:v png \"" + (dir / "picture.mp4").string() + "\"").c_str()),
        0);
    // Here the container is a proper one and only the codec of its track is at fault.
    ASSERT_EQ(std::system((make + "-c:v png -f mov \"" + (dir / "pngtrack.mp4").string() + "\"").c_str()), 0);
    // The playlist names a clip that does play, so following it would show frames and fail the
    // checks below.
    std::ofstream(dir / "playlist.mp4") << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:0.5,\n"
                                        << good << "\n#EXT-X-ENDLIST\n";
    for (const std::string name : {"picture.mp4", "pngtrack.mp4", "playlist.mp4"}) {
        SCOPED_TRACE(name);
        m_Player->url = (dir / name).string();
        m_Player->Play();
        for (int i = 0; i < 5 && m_Player->IsPlaying(); ++i)
            Frame();
        EXPECT_FALSE(m_Player->IsPlaying());
        EXPECT_EQ(m_Player->frame(), -1);
        EXPECT_FALSE(m_Player->lastError().empty());
    }
    // The playlist came last in the loop, so this is its message. The PNG track is played once
    // more below to check its own.
    EXPECT_NE(m_Player->lastError().find("cannot be opened"), std::string::npos) << m_Player->lastError();
    m_Player->url = (dir / "pngtrack.mp4").string();
    m_Player->Play();
    for (int i = 0; i < 5 && m_Player->IsPlaying(); ++i)
        Frame();
    EXPECT_NE(m_Player->lastError().find("png, which is not played here"), std::string::npos)
        << m_Player->lastError();
}

TEST_F(VideoPlayerTest, TheVideosOwnSoundPlaysOnlyWhenAskedFor) {
    const std::string path = MakeCountingVideo("sound.mp4", 1.0, true);
    ASSERT_FALSE(path.empty());
    auto* speaker = m_Object->AddComponent<Engine::AudioSource>();
    m_Player->audioSource = speaker;
    m_Player->url = path;
    // Both rounds use the same player and speaker, so the second also shows that switching the
    // flag off takes effect on the next Play.
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        m_Player->playOwnAudio = own;
        m_Player->Play();
        for (int i = 0; i < 6; ++i)
            Frame();
        EXPECT_EQ(speaker->IsPlaying(), own);
        if (own) {
            ASSERT_TRUE(speaker->clip);
            // The clip holds the sound that remains from the current time: after six steps, about
            // 0.1 s, roughly 0.9 s of the one second.
            EXPECT_NEAR(speaker->clip->length(), 1.0 - m_Player->time(), 0.15);
        }
        m_Player->Stop();
        EXPECT_FALSE(speaker->IsPlaying());
    }
}

// The decoding threads are the stream's: destroying it, whether it is still opening the file or
// has pictures ready and waits for room for more, stops and joins them before it returns.
TEST_F(VideoPlayerTest, AStreamDestroyedMidWayLeavesNoThreadRunning) {
    const std::string path = MakeCountingVideo("long-sound.mp4", 6.0, true);
    ASSERT_FALSE(path.empty());
    auto& decoder = m_Engine.services().Get<Engine::VideoDecoder>();
    Engine::VideoOpenOptions options;
    options.decodeAudio = true;
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "decoded ahead" : "opening");
        // The threads themselves are compared, not just their number, so one that ended cannot
        // hide another left behind.
        const auto before = ProcessThreads::Running();
        auto stream = decoder.Open(path, options);
        if (opened) {
            stream->WaitUntilDecoded(1.0);
            Engine::VideoFrame frame;
            ASSERT_TRUE(stream->TakeFrame(0, frame));
            EXPECT_GT(ProcessThreads::Running().size(), before.size());
        }
        stream.reset();
        const auto after = ProcessThreads::Running();
        EXPECT_EQ(after, before) << ProcessThreads::DescribeNew(before, after);
    }
}

} // namespace
