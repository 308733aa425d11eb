// The minigame in AR mode at 640×480 with every step on one core: a synthetic camera frame of
// the marker, its search or optical-flow follow by the recogniser in a job, the surface and the
// camera pose, the tower placed at the centre of the view, the camera image and the lit scene
// with soft shadows drawn offscreen (llvmpipe here), waited for by reading a pixel back. One
// iteration runs from taking a camera frame to the frame that draws its pose.
#include "FakeCameraService.h"
#include "PictureConversions.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/storage/Paths.h"
#include "engine/tracking/DesktopImageTracker.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/SyntheticScenery.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "minigame/GameManager.h"
#include "minigame/GameMode.h"
#include "minigame/PlayerData.h"
#include "scenes/MinigameScene.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>
#include <sched.h>

#include <filesystem>
#include <memory>

using namespace Zentrel::Minigame;

namespace {

struct Fixture {
    Engine::Engine engine;
    std::unique_ptr<Engine::Display> display;
    Engine::DesktopImageTracker* tracker = nullptr;

    Fixture() {
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        auto dir = std::filesystem::temp_directory_path() / "zentrel-ar-bench";
        std::filesystem::create_directories(dir);
        Engine::Paths::SetPersistentDataPath(dir.string());
        Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
        Zentrel::Framework::Data::SavedData::MinigameCouponId() = -1;
        if (auto opened = Engine::Display::Open(engine, {"bench", 640, 480, true}))
            display = std::move(opened).value();
        GameMode::TrackerFactory factory = [this](Engine::GameObject& host) -> Engine::ImageTracker* {
            const cv::Mat marker = Engine::SyntheticScenery::Marker({400, 300}, 205);
            auto camera = std::make_unique<Engine::FakeCameraService>(
                std::make_unique<Engine::SyntheticCameraSource>(marker));
            auto vocabulary = Engine::MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR).value();
            tracker = host.AddComponent<Engine::DesktopImageTracker>(std::move(camera), vocabulary);
            auto library = tracker->CreateRuntimeLibrary();
            library->ScheduleAddImageJob(ZentrelTest::TextureOf(marker), "p", 0.15f);
            tracker->SetReferenceLibrary(library);
            return tracker;
        };
        engine.scenes().Register(Zentrel::Scenes::MinigameScene::Name, [factory](Engine::Scene& s) {
            Zentrel::Scenes::MinigameScene::Build(s, factory);
        });
        engine.LoadScene(Zentrel::Scenes::MinigameScene::Name);
        auto* arButton = engine.activeScene().FindRoot("Canvas")->FindChild("HomeScreen/ARButton");
        for (int i = 0; i < 600 && !arButton->IsActiveInHierarchy(); ++i)
            engine.Step();
        arButton->GetComponent<Engine::Button>()->Press();
        auto* stack = engine.activeScene().FindRoot("Stack");
        for (int i = 0; i < 600 && !stack->IsActiveSelf(); ++i)
            engine.Step();
    }
    bool Ready() {
        auto* gm = GameManager::Instance();
        return display && gm && gm->gameMode && gm->gameMode->isARModeOn &&
               engine.activeScene().FindRoot("Stack")->IsActiveSelf();
    }
};

void BM_ARFrameOneCore(benchmark::State& state) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    // The job threads started from here inherit the mask: all the work shares one core.
    sched_setaffinity(0, sizeof one, &one);
    Fixture f;
    if (!f.Ready()) {
        state.SkipWithError("no offscreen display, or the marker was not found");
        return;
    }
    std::int64_t frames = 0, found = 0;
    for (auto _ : state) {
        const auto before = f.tracker->recognisedFrames();
        // Frames go on while the recogniser works; the iteration ends with the frame that
        // applies its result.
        do {
            f.engine.Step(1.0f / 30.0f);
            ++frames;
        } while (f.tracker->recognisedFrames() == before);
        auto px = f.display->renderer().ReadPixels(1, 1);
        benchmark::DoNotOptimize(px.pixels().data());
        if (f.engine.activeScene().FindRoot("Stack")->IsActiveSelf()) ++found;
    }
    state.counters["engineFramesPerCameraFrame"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["towerShown"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ARFrameOneCore)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
