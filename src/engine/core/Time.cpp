/*
 * Forwards each read to the running engine's FrameTimes, or to a default-built one when there is
 * no engine, so callers need no check. Changing the scale has no such fallback and throws.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

#include <cmath>
#include <stdexcept>

namespace Engine {
namespace {

const FrameTimes& Current() {
    static const FrameTimes idle{};
    const auto* engine = Engine::Instance();
    return engine ? engine->frameTimes() : idle;
}

} // namespace

float Time::deltaTime() {
    return Current().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Current().unscaledDeltaTime;
}
float Time::timeScale() {
    return Current().timeScale;
}
double Time::time() {
    return Current().time;
}
double Time::unscaledTime() {
    return Current().unscaledTime;
}
std::uint64_t Time::frameCount() {
    return Current().frameCount;
}

void Time::SetTimeScale(float scale) {
    auto* engine = Engine::Instance();
    if (!engine) throw std::logic_error("Time::SetTimeScale: no engine is running");
    // NaN < 0 is false, so the sign test alone would let NaN through; isfinite stops it and
    // infinity. A refused call leaves the old scale in place.
    if (!std::isfinite(scale) || scale < 0)
        throw std::invalid_argument("Time::SetTimeScale: the scale must be 0 or more");
    engine->frameTimes().timeScale = scale;
}

} // namespace Engine
