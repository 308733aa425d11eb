/*
 * Checks how Engine::Run paces frames against a Clock service and how Time reports them. The
 * pacing tests swap in a FakeClock before running, so work and sleeps cost no real time and frame
 * steps can be compared to within a microsecond. One test keeps the default clock and really
 * sleeps, so it uses loose bounds. The last follows the frame times across two engines, one after
 * the other.
 */
#include "FakeClock.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SteadyClock.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace std::chrono_literals;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Records each frame's step and spends `work(frame)` seconds of the fake clock in it.
struct FrameProbe : Component {
    FakeClock* clock = nullptr;
    std::function<double(int)> work;
    // Frames count from 1, so 0 never quits; the warm-up step relies on that.
    int quitAfter = 0;
    std::vector<double> deltas;
    void Update() override {
        deltas.push_back(Time::unscaledDeltaTime());
        const int frame = static_cast<int>(deltas.size());
        if (work) clock->AdvanceSeconds(work(frame));
        if (frame == quitAfter) engine().Quit();
    }
};

// `deltas` lists the expected step of each frame, and its length is also the number of frames to
// run.
struct PacingCase {
    std::string name;
    std::function<double(int)> work;
    std::vector<double> deltas;
};

TEST(EngineRun, FramesArePacedOnTheClockAndAStallIsNotCaughtUpWithABurst) {
    // Time spent in one frame shows up as the step of the next. A 2 s stall in frame 3 therefore
    // gives frame 4 a step of 0.1, the cap, and frame 5 is back at 1/60 with no short frames to
    // make up the loss. Work of 0.025 s is longer than 1/60, so those frames follow each other
    // without a pause.
    const std::vector<PacingCase> cases = {
        {"idle", [](int) { return 0.0; }, {0, kFrame, kFrame, kFrame, kFrame, kFrame}},
        {"light frames keep the pace",
         [](int) { return 0.005; },
         {0, kFrame, kFrame, kFrame, kFrame, kFrame}},
        {"heavy frames run back to back", [](int) { return 0.025; }, {0, 0.025, 0.025, 0.025, 0.025, 0.025}},
        {"a stall is capped, then the pace goes on",
         [](int frame) { return frame == 3 ? 2.0 : 0.0; },
         {0, kFrame, kFrame, 0.1, kFrame, kFrame}},
        {"frames shorter than a step catch nothing up after a stall",
         [](int frame) { return frame == 2 ? 0.5 : 0.001; },
         {0, kFrame, 0.1, kFrame, kFrame, kFrame}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Engine engine;
        auto& clock = engine.services().Set<Clock>(std::make_unique<FakeClock>());
        auto* probe = GameObject::Create("Probe")->AddComponent<FrameProbe>();
        probe->clock = &clock;
        engine.Step(); // Start and a first Update, before the loop is timed
        probe->deltas.clear();
        probe->work = c.work;
        probe->quitAfter = static_cast<int>(c.deltas.size());
        // The time of 0 sets no limit here; the probe's Quit ends the loop.
        engine.Run(0, 60);
        ASSERT_EQ(probe->deltas.size(), c.deltas.size());
        for (std::size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_NEAR(probe->deltas[i], c.deltas[i], 1e-6) << "frame " << i + 1;
        for (auto sleep : clock.sleeps)
            EXPECT_LE(std::chrono::duration<double>(sleep).count(), kFrame + 1e-6);
    }
}

TEST(EngineRun, EndsAfterItsTimeOnTheClock) {
    Engine::Engine engine;
    auto& clock = engine.services().Set<Clock>(std::make_unique<FakeClock>());
    const auto start = clock.Now();
    engine.Run(0.5, 20);
    const double ran = std::chrono::duration<double>(clock.Now() - start).count();
    EXPECT_GE(ran, 0.5);
    // At 20 frames a second a step is 0.05 s, so the run may overshoot by one step at most.
    EXPECT_LT(ran, 0.5 + 0.05 + 1e-6);
    EXPECT_EQ(Time::frameCount(), 11u); // at 0, 0.05, ..., 0.5
    EXPECT_NEAR(Time::unscaledTime(), 0.5, 1e-6);
}

TEST(EngineRun, TheDesktopClockSleepsForReal) {
    Engine::Engine engine;
    // No clock was set, so this is the engine's default one.
    EXPECT_NE(dynamic_cast<SteadyClock*>(&engine.services().Get<Clock>()), nullptr);
    const auto before = std::chrono::steady_clock::now();
    engine.Run(0.05, 100);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, 50ms);
    EXPECT_GE(Time::frameCount(), 1u);
    // 0.05 s at 100 a second is 5 steps, plus the frame at 0, with one to spare.
    EXPECT_LE(Time::frameCount(), 7u); // paced at 100 a second, not spun
}

TEST(FrameTimes, BelongToTheirEngineSoTheNextStartsFromZero) {
    {
        Engine::Engine engine;
        Time::SetTimeScale(0.5f);
        engine.RunFor(1.0, 0.25f);
        // Four steps of 0.25 make 1 s unscaled; at scale 0.5 each counts 0.125, which adds up to
        // 0.5.
        EXPECT_EQ(Time::frameCount(), 4u);
        EXPECT_DOUBLE_EQ(Time::time(), 0.5);
        EXPECT_DOUBLE_EQ(Time::unscaledTime(), 1.0);
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.125f);
        EXPECT_EQ(engine.frameTimes().frameCount, Time::frameCount());
        EXPECT_THROW(Time::SetTimeScale(-1), std::invalid_argument);
    }
    EXPECT_EQ(Time::frameCount(), 0u); // no engine: as at the start of one
    // 2 is a legal scale, so it is the lack of an engine that throws.
    EXPECT_THROW(Time::SetTimeScale(2), std::logic_error);
    Engine::Engine next;
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_EQ(Time::time(), 0);
    // The 0.5 set on the first engine has not carried over.
    EXPECT_EQ(Time::timeScale(), 1);
    next.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
}

} // namespace
