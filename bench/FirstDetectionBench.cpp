// Time to first detection: from the scanner scene's load to the frame in which the tracker first
// reports the marker the camera shows, while the 1,000 markers of the catalogue are being added
// (each checked and indexed in a job) from that moment. The camera is the synthetic one, filming
// its marker on its own thread at its own pace as a webcam would; the frame loop runs at 60 Hz.
//
// The marker in view is added first, in the middle or last of the 1,000, or is none of them (the
// time then runs until every picture is checked: what ordering the checks by the view costs when
// it has nothing to find), and the job pool has one or three workers (the process is meant to be pinned:
// taskset -c 14 gives all of them one core, taskset -c 8-11 four).
#include "MatPictures.h"
#include "PictureConversions.h"
#include "RecognizerBenchData.h"
#include "data/ProductInfo.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ThreadPool.h"
#include "engine/media/EncodedPicture.h"
#include "engine/storage/Paths.h"
#include "engine/tracking/DesktopImageTracker.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/PictureTriage.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/ThreadedCameraService.h"
#include "scenes/ScannerScene.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using Zentrel::Framework::Data::SavedData;

constexpr int kMarkers = 1000;

// The catalogue's pictures are added in the order they were downloaded, named by product id.
std::string ProductName(int i) {
    return std::to_string(i);
}

// As the app holds them: encoded, as downloaded (decoded by each check).
const std::vector<Engine::EncodedPicturePtr>& Pictures() {
    static const auto pictures = [] {
        std::vector<Engine::EncodedPicturePtr> v;
        for (int i = 0; i < kMarkers; ++i)
            v.push_back(Engine::EncodedPicture::InMemory(
                MatPictures::Jpeg(RecognizerBenchData::MarkerPicture(static_cast<std::uint32_t>(i)), 90)));
        return v;
    }();
    return pictures;
}

// Arguments: where the marker in view is among the additions (0 first, 1 middle, 2 last, 3 none)
// and the job pool's workers.
void BM_FirstDetection(benchmark::State& state) {
    const bool none = state.range(0) == 3;
    const int inView = state.range(0) == 0 ? 0 : state.range(0) == 1 ? kMarkers / 2 : kMarkers - 1;
    const auto workers = static_cast<std::size_t>(state.range(1));
    const auto& pictures = Pictures();
    // A marker like the others that is not in the catalogue.
    static const auto stranger = Engine::EncodedPicture::InMemory(
        MatPictures::Jpeg(RecognizerBenchData::MarkerPicture(static_cast<std::uint32_t>(kMarkers + 7)), 90));
    const auto& filmed = none ? stranger : pictures[static_cast<std::size_t>(inView)];
    auto vocabulary = Engine::MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR).value();
    double seconds = 0, checked = 0, enabledAt = 0, firstFrameAt = 0, allCheckedAt = 0, looked = 0, alike = 0;
    int missed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine::Engine>();
        SavedData::ProductImages().clear();
        SavedData::ProductInfos().clear();
        for (int i = 0; i < kMarkers; ++i) {
            SavedData::ProductImages()[ProductName(i)] = pictures[static_cast<std::size_t>(i)];
            Zentrel::Framework::Data::ProductInfo info;
            info.productId = i;
            info.MarkerWidth = 15;
            SavedData::ProductInfos().push_back(info);
        }
        engine->services().Set<Engine::JobExecutor>(std::make_unique<Engine::ThreadPool>(workers));
        Engine::DesktopImageTracker* tracker = nullptr;
        engine->scenes().Register(Zentrel::Scenes::ScannerScene::Name, [&](Engine::Scene& scene) {
            Zentrel::Scenes::ScannerScene::Build(
                scene, [&](Engine::GameObject& host) -> Engine::ImageTracker* {
                    auto camera = std::make_unique<Engine::ThreadedCameraService>(
                        std::make_unique<Engine::SyntheticCameraSource>(
                            ZentrelTest::BgrOf(*filmed->Decode().value())));
                    tracker = host.AddComponent<Engine::DesktopImageTracker>(std::move(camera), vocabulary);
                    return tracker;
                });
        });
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        engine->LoadScene(Zentrel::Scenes::ScannerScene::Name);
        auto tick = start;
        bool found = false, enabled = false, searched = false;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            engine->Step(1.0f / 60.0f);
            const double now =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (tracker && !enabled && tracker->IsEnabled()) {
                enabled = true;
                enabledAt += now;
            }
            if (tracker && !searched && tracker->recognisedFrames() > 0) {
                searched = true;
                firstFrameAt += now;
            }
            if (tracker) {
                for (const auto* image : tracker->trackables())
                    found = found || image->referenceImageName() == ProductName(inView);
            }
            if (none && tracker && tracker->referenceLibrary() &&
                tracker->referenceLibrary()->pendingJobCount() == 0) {
                allCheckedAt += now;
                break;
            }
            if (found) break;
            tick += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(tick);
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);

        state.PauseTiming();
        seconds += elapsed;
        missed += !none && !found;
        if (tracker && tracker->referenceLibrary()) {
            checked += static_cast<double>(tracker->referenceLibrary()->count());
            looked += static_cast<double>(tracker->referenceLibrary()->triage()->lookedAt());
            alike += static_cast<double>(tracker->referenceLibrary()->triage()->lookedAlike());
        }
        engine.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    if (none)
        state.counters["all_checked_s"] = allCheckedAt / n;
    else
        state.counters["first_detection_s"] = seconds / n;
    state.counters["markers_in_library_then"] = checked / n;
    state.counters["tracking_on_s"] = enabledAt / n;
    // Pictures the triage had looked at by then, and of those how many looked like the view.
    state.counters["looked_at"] = looked / n;
    state.counters["looked_alike"] = alike / n;
    state.counters["first_frame_searched_s"] = firstFrameAt / n;
    state.counters["not_found_in_30s"] = missed;
}

BENCHMARK(BM_FirstDetection)
    ->ArgNames({"in_view", "workers"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 3}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    const auto dir = std::filesystem::temp_directory_path() / "zentrel-first-detection-bench";
    std::filesystem::create_directories(dir);
    Engine::Paths::SetPersistentDataPath(dir.string());
    Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
