// A 1280 × 720 H.264 clip with sound, played into a texture on a canvas at 60 frames a second:
// how long the main thread spends on the video each frame (taking the decoded picture and
// handing it to the texture), and the whole cost of a frame with every step on one core:
// decoding, upload and drawing.
#include "BenchDisplay.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Services.h"
#include "engine/media/AudioSource.h"
#include "engine/media/FfmpegVideoDecoder.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Display.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuilder.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

std::string Clip() {
    namespace fs = std::filesystem;
    const fs::path dir = ZENTREL_BENCH_CACHE_DIR;
    const fs::path path = dir / "video-720p-h264.mp4";
    if (fs::exists(path)) return path.string();
    fs::create_directories(dir);
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=12 -f lavfi -i "
        "sine=frequency=330:duration=12 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -b:v 3M -c:a "
        "aac "
        "-shortest \"" +
        path.string() + ".part.mp4\" && mv \"" + path.string() + ".part.mp4\" \"" + path.string() + "\"";
    if (std::system(command.c_str()) != 0) return {};
    return path.string();
}

struct Fixture {
    Engine::Engine engine;
    std::unique_ptr<Engine::Display> display;
    Engine::VideoPlayer* player = nullptr;
    std::string clip = Clip();

    explicit Fixture(bool draw) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine.services().Set<Engine::VideoDecoder>(std::make_unique<Engine::FfmpegVideoDecoder>());
        if (draw) display = ZentrelBench::OpenBenchDisplay(engine);
        auto* canvas = Engine::UiBuilder::MakeCanvas("Canvas");
        auto* box = Engine::UiBuilder::Box(&canvas->gameObject(), "Video", {1000, 563});
        auto* screen = box->AddComponent<Engine::RawImage>();
        player = box->AddComponent<Engine::VideoPlayer>();
        player->audioSource = box->AddComponent<Engine::AudioSource>();
        player->url = clip;
        player->targetTexture = std::make_shared<Engine::Texture>();
        screen->texture = player->targetTexture;
        player->Play();
    }

    bool Ready(benchmark::State& state) {
        if (clip.empty())
            state.SkipWithError("ffmpeg could not make the clip");
        else if (!display && state.range(0))
            state.SkipWithError("no offscreen display");
        return !clip.empty();
    }
    void RestartAtEnd() {
        if (player->IsPlaying()) return;
        player->Play();
    }
};

void BM_VideoMainThreadPerFrame(benchmark::State& state) {
    Fixture f(false);
    if (!f.Ready(state)) return;
    const float dt = 1.0f / 60.0f;
    int newPictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.RestartAtEnd();
        // Only the benchmark waits for the decoder, outside the timing: what is timed is what a
        // frame of the app costs with the next picture ready.
        if (auto* stream = f.player->stream()) stream->WaitUntilDecoded(f.player->time() + dt);
        const auto before = f.player->frame();
        state.ResumeTiming();
        f.engine.Step(dt);
        if (f.player->frame() != before) ++newPictures;
    }
    state.counters["newPictures"] = newPictures;
}
BENCHMARK(BM_VideoMainThreadPerFrame)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_VideoFrameCostOneCore(benchmark::State& state) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    // Decoder threads started from here inherit the mask: all the work shares one core.
    sched_setaffinity(0, sizeof one, &one);
    Fixture f(true);
    if (!f.Ready(state) || !f.display) return;
    // 30 frames a second: every frame takes a new picture, decodes one and uploads it.
    const float dt = 1.0f / 30.0f;
    for (auto _ : state) {
        f.RestartAtEnd();
        if (auto* stream = f.player->stream()) stream->WaitUntilDecoded(f.player->time() + dt);
        f.engine.Step(dt);
        auto px = f.display->renderer().ReadPixels(1, 1);
        benchmark::DoNotOptimize(px.pixels().data());
    }
    state.counters["uploads"] = f.display->renderer().stats().textureUploads;
}
BENCHMARK(BM_VideoFrameCostOneCore)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
