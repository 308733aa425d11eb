// Frame cost of many updating components, and of resuming many waiting tasks in one frame.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public Engine::Component {
public:
    float angle = 0;

protected:
    void Update() override { angle += 0.5f; }
};

// A rate counter inverted gives seconds per item; counting items in billions makes it nanoseconds.
benchmark::Counter NanosecondsEach(int perIteration, const benchmark::State& state) {
    // With 10,000 items a frame and 1,000 iterations the value is 0.01; over one second of run
    // time the rate is 0.01, and inverted it reads 100, the nanoseconds per item. Call it after
    // the timed loop, when the iteration count is complete.
    return benchmark::Counter(1e-9 * perIteration * static_cast<double>(state.iterations()),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    Engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        Engine::GameObject::Create("Spinner")->AddComponent<Spinner>();
    // Steps once before timing, so one-off work of the components' first frame stays out of the
    // measured average.
    engine.Step();
    for (auto _ : state)
        engine.Step();
    state.counters["ns_per_update"] = NanosecondsEach(count, state);
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

class Waiter : public Engine::Component {
public:
    long resumes = 0;
    // Never finishes: after a resume it waits for the next frame again, so the number of waiting
    // tasks stays constant while the loop is timed.
    Engine::Task Loop() {
        for (;;) {
            co_await Engine::NextFrame{};
            ++resumes;
        }
    }
};

void BM_ResumeWaitingTasks(benchmark::State& state) {
    Engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    auto* host = Engine::GameObject::Create("Host")->AddComponent<Waiter>();
    // The tasks share one host and add to the same counter, which keeps the work per resume tiny.
    for (int i = 0; i < count; ++i)
        host->StartCoroutine(host->Loop());
    engine.Step();
    for (auto _ : state)
        engine.Step();
    state.counters["ns_per_resume"] = NanosecondsEach(count, state);
}
BENCHMARK(BM_ResumeWaitingTasks)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
