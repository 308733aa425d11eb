#pragma once

#include <chrono>
#include <memory>

namespace Engine {

// The monotonic time the frame loop is paced by. The desktop back end is the machine's steady
// clock; a test installs one it moves by hand, so `Engine::Run` can be driven frame by frame
// without waiting for real.
class Clock {
public:
    // Time since an arbitrary start that never goes backwards.
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;
    virtual Duration Now() const = 0;
    // Returns once `Now()` has reached `deadline`, at once when it already has.
    virtual void SleepUntil(Duration deadline) = 0;

    static std::unique_ptr<Clock> CreateDesktop();
};

} // namespace Engine
