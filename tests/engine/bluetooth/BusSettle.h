#pragma once

#include "engine/core/Engine.h"

#include <chrono>
#include <functional>
#include <thread>

namespace ZentrelTest {

// Runs frames of no duration until `done` holds: the fake BlueZ answers from another process, so
// this waits for the bus without moving the engine's clock. The real-time bound only keeps a
// broken test from hanging.
inline bool Settle(const std::function<bool()>& done, double maxRealSeconds = 5) {
    auto* engine = Engine::Engine::Instance();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine->Step(0);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

// Lets whatever is on the wire arrive, for checks that something did NOT happen.
inline void Drain(double realSeconds = 0.15) {
    auto* engine = Engine::Engine::Instance();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < end) {
        engine->Step(0);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

} // namespace ZentrelTest
