// One frame of a lit 3D scene: 1,000 cubes on a 10 × 10 × 10 grid over a floor, one directional
// light, drawn offscreen at 1080 × 1920, without shadows and with soft shadow maps of two sizes.
#include "BenchDisplay.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Display.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace {

// Holds what the runs share. When no display opens, the constructor returns early and `light`
// stays null, so callers must test `display` before they touch it. `engine` is declared first and
// so outlives the display that was opened on it.
struct Fixture {
    Engine::Engine engine;
    std::unique_ptr<Engine::Display> display;
    Engine::Light* light = nullptr;
    Fixture() {
        display = ZentrelBench::OpenBenchDisplay(engine);
        if (!display) return;
        auto* cam = Engine::GameObject::Create("Camera");
        cam->transform().localPosition = {0, 14, -26};
        cam->transform().localRotation = Engine::Quaternion::LookRotation({0, -0.45f, 1});
        cam->AddComponent<Engine::Camera>()->SetBackgroundGradient({0.5f, 0.7f, 1, 1},
                                                                   {0.9f, 0.9f, 0.95f, 1});
        auto* sun = Engine::GameObject::Create("Light");
        sun->transform().localRotation = Engine::Quaternion::LookRotation({0.4f, -1, 0.6f});
        light = sun->AddComponent<Engine::Light>();
        auto floor = Engine::GameObject::Create("Floor");
        floor->transform().localScale = {40, 1, 40};
        floor->transform().localPosition = {0, -0.5f, 0};
        floor->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Plane(),
                                                  Engine::Material::Lit({0.8f, 0.8f, 0.8f, 1}));
        auto shared = Engine::Mesh::Cube();
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                for (int z = 0; z < 10; ++z) {
                    auto* cube = Engine::GameObject::Create("Cube");
                    // Subtracting 4.5 centres the ten columns on the origin in x and z: index 0
                    // gives -7.2 and index 9 gives 7.2. Heights run from 0 to 10.8.
                    cube->transform().localPosition = {(x - 4.5f) * 1.6f, y * 1.2f, (z - 4.5f) * 1.6f};
                    cube->transform().localScale = {0.8f, 0.8f, 0.8f};
                    // The mesh is shared, but each cube gets a material of its own. The colours
                    // stay within 0 to 1 across the grid: index 9 gives red 0.92, green 0.75 and
                    // blue 0.27.
                    cube->AddComponent<Engine::MeshRenderer>(
                        shared, Engine::Material::Lit(
                                    Engine::Color{0.2f + x * 0.08f, 0.3f + y * 0.05f, 0.9f - z * 0.07f, 1}));
                }
        engine.Step();
    }
};

Fixture& Shared() {
    // Built on the first call and kept until the process ends, so later runs don't create the
    // 1,000 cubes again.
    static Fixture f;
    return f;
}

void BM_Render1000LitCubes(benchmark::State& state) {
    auto& f = Shared();
    if (!f.display) {
        state.SkipWithError("no offscreen display");
        return;
    }
    // The light keeps its settings between runs, so both fields are set every time. Argument 2048
    // gives soft shadows at 2048; argument 0 turns them off and puts the size back to 1024.
    f.light->shadows = state.range(0) ? Engine::Light::Shadows::Soft : Engine::Light::Shadows::None;
    f.light->shadowResolution = state.range(0) ? static_cast<int>(state.range(0)) : 1024;
    for (auto _ : state) {
        f.display->RenderFrame();
        // Reading a pixel back waits for the drawing to finish; otherwise the time could cover
        // little more than queuing the commands.
        auto px = f.display->renderer().ReadPixels(1, 1);
        benchmark::DoNotOptimize(px.pixels().data());
    }
    state.counters["drawCalls"] = f.display->renderer().stats().drawCalls;
    state.counters["meshes"] = f.display->renderer().stats().meshesDrawn;
    state.counters["shadowCasters"] = f.display->renderer().stats().shadowCasters;
}
// The argument is the shadow map's size; 0 draws without shadows.
BENCHMARK(BM_Render1000LitCubes)
    ->ArgName("shadowMap")
    ->Arg(0)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
