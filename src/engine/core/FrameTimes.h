#pragma once

#include <cstdint>

namespace Engine {

// The frame timing of one engine, advanced at the start of each of its frames. Read through
// `Time::deltaTime()` and the like; a new engine starts from zero with a time scale of 1.
struct FrameTimes {
    float deltaTime = 0; // scaled
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0; // scaled, since the engine started
    double unscaledTime = 0;
    std::uint64_t frameCount = 0;

    void Advance(float dt) {
        unscaledDeltaTime = dt;
        deltaTime = dt * timeScale;
        time += deltaTime;
        unscaledTime += dt;
        ++frameCount;
    }
};

} // namespace Engine
