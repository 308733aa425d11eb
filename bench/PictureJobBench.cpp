// How long the main thread is held when a downloaded 1024x1024 picture is decoded with its mip
// chain: all of it when the frame does the work itself, only the hand-off and the delivery when
// a job does it on the pool.
#include "MatPictures.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/media/ImageDecoder.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::uint8_t>& Jpeg1024() {
    static const std::vector<std::uint8_t> jpeg = [] {
        cv::Mat picture(1024, 1024, CV_8UC3);
        cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
        cv::GaussianBlur(picture, picture, cv::Size(9, 9), 0);
        return MatPictures::Jpeg(picture, 90);
    }();
    return jpeg;
}

Engine::TexturePtr DecodeWithMips(const std::vector<std::uint8_t>& bytes) {
    auto decoded = Engine::ImageDecoder::Decode(bytes);
    if (!decoded) throw std::runtime_error(decoded.error());
    Engine::TexturePtr picture = *std::move(decoded);
    picture->GenerateMipChain();
    return picture;
}

struct Owner : Engine::Component {};

// The old path: the frame that receives the bytes decodes them.
void BM_PictureWithMipsOnTheMainThread(benchmark::State& state) {
    const auto& jpeg = Jpeg1024();
    for (auto _ : state) {
        auto start = Clock::now();
        auto picture = DecodeWithMips(jpeg);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        benchmark::DoNotOptimize(picture->mipCount());
    }
}

// A job: the main thread pays for starting it and for the frame that delivers the picture; the
// wait in between is time the frame loop spends on other frames.
void BM_PictureWithMipsThroughAJob(benchmark::State& state) {
    const auto& jpeg = Jpeg1024();
    Engine::Engine engine;
    auto* owner = Engine::GameObject::Create("Owner")->AddComponent<Owner>();
    engine.Step();
    Engine::TexturePtr kept; // as the app keeps it; freeing it is not part of the delivery
    for (auto _ : state) {
        kept.reset();
        auto start = Clock::now();
        owner->RunJob([&jpeg] { return DecodeWithMips(jpeg); }).Then([&](Engine::TexturePtr p) {
            kept = std::move(p);
        });
        double blocked = std::chrono::duration<double>(Clock::now() - start).count();
        engine.jobs().WaitIdle();
        auto deliver = Clock::now();
        engine.Step();
        blocked += std::chrono::duration<double>(Clock::now() - deliver).count();
        if (!kept || kept->mipCount() != 11) state.SkipWithError("the picture did not arrive with its mips");
        state.SetIterationTime(blocked);
    }
}

} // namespace

// A fixed count: the job case's manual time is the main thread's share, microseconds of a decode
// that takes tens of milliseconds, so a time-based count would run for a very long time.
BENCHMARK(BM_PictureWithMipsOnTheMainThread)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureWithMipsThroughAJob)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
