// The minigame scene with a 100-block tower and 50 pieces falling: the frame's logic alone, and
// the whole frame drawn offscreen (llvmpipe here), waited for by reading a pixel back.
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "minigame/GameManager.h"
#include "minigame/GameplayController.h"
#include "minigame/ObjectPoolItems.h"
#include "minigame/PlayerData.h"
#include "minigame/kit/ObjectPooler.h"
#include "minigame/kit/SelfDisable.h"
#include "scenes/MinigameScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <utility>

using namespace Zentrel::Minigame;

namespace {

struct Fixture {
    Engine::Engine engine;
    // Declared after the engine, so it is destroyed before the engine it was opened on.
    std::unique_ptr<Engine::Display> display;

    Fixture(int width, int height) {
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        auto dir = std::filesystem::temp_directory_path() / "zentrel-minigame-bench";
        std::filesystem::create_directories(dir);
        Engine::Paths::SetPersistentDataPath(dir.string());
        Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
        Zentrel::Framework::Data::SavedData::MinigameCouponId() = -1;
        // A failed open leaves the pointer null and the scene is still built; the benchmarks test
        // for null and skip.
        if (auto opened = Engine::Display::Open(engine, {"bench", width, height, true}))
            display = std::move(opened).value();
        engine.scenes().Register(Zentrel::Scenes::MinigameScene::Name,
                                 [](Engine::Scene& s) { Zentrel::Scenes::MinigameScene::Build(s); });
        engine.LoadScene(Zentrel::Scenes::MinigameScene::Name);
        engine.Step();
        engine.activeScene()
            .FindRoot("Canvas")
            ->FindChild("HomeScreen/StartButton")
            ->GetComponent<Engine::Button>()
            ->Press();
        // Gives the pressed button time to take effect before the controller and its current block
        // are used.
        engine.RunFor(0.3);
        auto* g = GameplayController::Instance();
        // A hundred blocks, each placed a little off so the tower has steps.
        for (int i = 0; i < 100; ++i) {
            // A reference, so the assignment below moves the live block, while base is a copy.
            // With xOrZ true, block 0 lands at base.x - 0.01 and block 1 at base.x + 0.01; with it
            // false the same happens on z. Both blocks are looked up again on each turn, because
            // Tap comes between.
            auto& p = g->currentBlock->transform().localPosition;
            auto base = g->baseBlock->transform().localPosition;
            (g->xOrZ ? p.x : p.z) = (g->xOrZ ? base.x : base.z) + (i % 2 ? 0.01f : -0.01f);
            g->Tap();
        }
        // Fifty pieces falling beside it, for longer than the run lasts.
        for (int i = 0; i < 50; ++i) {
            auto* piece = g->objectPooler->GetPooledObject(ObjectPoolItems::leftoverBlock, false);
            // The timers are raised while the piece is still inactive, so it never runs with its
            // shorter pooled times.
            auto* timer = piece->GetComponent<TreskCasualGameKit::SelfDisable>();
            timer->makeKinematicTime = 100000;
            timer->disableTime = 100000;
            // Detached before scaling, so that no parent's scale multiplies the one set next.
            piece->transform().SetParent(nullptr);
            piece->transform().localScale = {0.6f, 1, 3};
            // Ten columns by five rows: piece 23 is in column 3, row 2, at x = -1.6 and y = 103.
            piece->transform().SetPosition({-4.0f + (i % 10) * 0.8f, 100.0f + (i / 10) * 1.5f, 3});
            piece->SetActive(true);
        }
        // This second of play runs during construction, outside the timed loops.
        engine.RunFor(1);
    }
};

// One scene per window size; the engine allows one at a time, so the last one goes first.
Fixture& SceneAt(std::int64_t width, std::int64_t height) {
    // Kept across calls, since the library may run a benchmark function several times to settle
    // its iteration count, and rebuilding the tower each time would be slow. Game state therefore
    // carries over from one run to the next.
    static std::unique_ptr<Fixture> fixture;
    static std::pair<std::int64_t, std::int64_t> size;
    if (!fixture || size != std::pair{width, height}) {
        // Assigning the new fixture directly would construct it while the old engine was still
        // alive.
        fixture.reset();
        size = {width, height};
        fixture = std::make_unique<Fixture>(static_cast<int>(width), static_cast<int>(height));
    }
    return *fixture;
}

// The frame's logic alone: physics, the game's updates, tasks and layout, with nothing drawn.
void BM_FrameLogic(benchmark::State& state) {
    Fixture& f = SceneAt(state.range(0), state.range(1));
    if (!f.display) {
        state.SkipWithError("no offscreen display");
        return;
    }
    f.display->SetDrawOnDemand(true);
    for (auto _ : state)
        f.engine.Step();
    // Switched back because the fixture is shared: a later benchmark at the same size gets this
    // display and must draw.
    f.display->SetDrawOnDemand(false);
    state.counters["drawCalls"] = f.display->renderer().drawCallsLastFrame();
}

void BM_Frame(benchmark::State& state) {
    Fixture& f = SceneAt(state.range(0), state.range(1));
    // Set in both cases, not just for soft shadows, because the light may still hold the setting
    // of an earlier run on the same scene.
    if (auto* light = Engine::Light::Main())
        light->shadows = state.range(2) ? Engine::Light::Shadows::Soft : Engine::Light::Shadows::None;
    if (!f.display) {
        state.SkipWithError("no offscreen display");
        return;
    }
    for (auto _ : state) {
        f.engine.Step();
        // Without the read-back an iteration could end with drawing still queued, and the time
        // would miss part of the frame.
        auto px = f.display->renderer().ReadPixels(1, 1);
        benchmark::DoNotOptimize(px.pixels().data());
    }
    state.counters["drawCalls"] = f.display->renderer().drawCallsLastFrame();
}

} // namespace

BENCHMARK(BM_FrameLogic)->ArgNames({"width", "height"})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
// The last two argument sets differ in shadows alone, so the gap between their times is the cost
// of soft shadows at 1080 × 1920. They follow one another and so share a scene.
BENCHMARK(BM_Frame)
    ->ArgNames({"width", "height", "shadows"})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_MAIN();
