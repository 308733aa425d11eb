#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Jobs.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"

#include <chrono>
#include <functional>
#include <thread>

namespace ZentrelTest {

#if defined(__SANITIZE_ADDRESS__)
// Recognition and decoding run several times slower under the sanitizers, and more so on a
// small, busy machine; the bound must still only catch a hang.
inline constexpr double kRealTimeGuardScale = 6;
#else
inline constexpr double kRealTimeGuardScale = 1;
#endif

// Steps frames until `done` holds. The loopback server answers from another thread, so frames
// are paced a little; the real-time bound only keeps a broken test from hanging.
inline bool PumpUntil(const std::function<bool()>& done, double maxRealSeconds = 10) {
    auto* engine = Engine::Engine::Instance();
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration<double>(maxRealSeconds * kRealTimeGuardScale);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine->Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Where a test runs alongside the recogniser or other background work: a plain RunFor or
// PumpUntil steps engine time as fast as the machine allows, so on a busy one that work falls
// behind engine time, and a marker unseen for half a second of engine time is lost. These let the
// work each frame starts finish before the next frame, so engine time never outruns the pool;
// the real-time bound only catches a hang (false then).
inline bool StepAlongsideJobs(float dt, std::chrono::steady_clock::time_point end) {
    auto* engine = Engine::Engine::Instance();
    engine->Step(dt);
    const double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
    return left > 0 && engine->jobs().WaitIdleFor(left);
}

inline std::chrono::steady_clock::time_point RealTimeGuard(double maxRealSeconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(maxRealSeconds * kRealTimeGuardScale));
}

// `engineSeconds` of engine time in frames of `dt`.
inline bool RunAlongsideJobs(double engineSeconds, float dt = 1.0f / 60.0f, double maxRealSeconds = 20) {
    const auto end = RealTimeGuard(maxRealSeconds);
    const double until = Engine::Time::unscaledTime() + engineSeconds - 1e-9;
    while (Engine::Time::unscaledTime() < until)
        if (!StepAlongsideJobs(dt, end)) return false;
    return true;
}

// Frames until `done` holds.
inline bool PumpAlongsideJobsUntil(const std::function<bool()>& done, double maxRealSeconds = 10) {
    const auto end = RealTimeGuard(maxRealSeconds);
    while (!done())
        if (!StepAlongsideJobs(1.0f / 60.0f, end)) return false;
    return true;
}

// For checks that something did NOT happen: `engineSeconds` of engine time (timers and retries
// get their chance), then on until no transfer has been in flight and no job queued or running for
// a few frames in a row, so that no answer still on its way can arrive after the check.
inline bool SettleQuiet(double engineSeconds = 0.5, double maxRealSeconds = 20) {
    const auto end = RealTimeGuard(maxRealSeconds);
    const double until = Engine::Time::unscaledTime() + engineSeconds - 1e-9;
    for (int quiet = 0; quiet < 5 || Engine::Time::unscaledTime() < until;) {
        if (!StepAlongsideJobs(1.0f / 60.0f, end)) return false;
        quiet = Engine::HttpClient::Instance().activeCount() == 0 ? quiet + 1 : 0;
    }
    return true;
}

} // namespace ZentrelTest
