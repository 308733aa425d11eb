#pragma once

#include "engine/core/FrameTimes.h"

#include <cstdint>

namespace Engine {

// The running engine's frame timing (`Engine::frameTimes()`), for code that has no engine at
// hand. With no engine running every value reads as at the start of one.
struct Time {
    static float deltaTime(); // scaled
    static float unscaledDeltaTime();
    static float timeScale();
    static double time(); // scaled, since the engine started
    static double unscaledTime();
    static std::uint64_t frameCount();

    // 0 pauses scaled time (`deltaTime`, `time`, `Seconds` waits); unscaled time runs on. Needs a
    // running engine.
    static void SetTimeScale(float scale);
};

} // namespace Engine
