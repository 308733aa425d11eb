#pragma once

#include <cstdint>

namespace Engine {

// Frame timing of the running engine, written at the start of each frame.
struct Time {
    static inline float deltaTime = 0; // scaled
    static inline float unscaledDeltaTime = 0;
    static inline float timeScale = 1;
    static inline double time = 0; // scaled, since the engine started
    static inline double unscaledTime = 0;
    static inline std::uint64_t frameCount = 0;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0;
        timeScale = 1;
        time = unscaledTime = 0;
        frameCount = 0;
    }
};

} // namespace Engine
