#pragma once

#include "engine/bluetooth/BluezBluetoothLE.h"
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

// For checks that something did NOT happen: one round trip through the back end's own
// connection, after which every call it sent has been handled and every signal sent to it read.
inline bool Flushed(Engine::BluezBluetoothLE& ble) {
    bool done = false;
    ble.Flush([&] { done = true; });
    return Settle([&] { return done; });
}

} // namespace ZentrelTest
