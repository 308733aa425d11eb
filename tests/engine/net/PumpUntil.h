#pragma once

#include "engine/core/Engine.h"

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

} // namespace ZentrelTest
