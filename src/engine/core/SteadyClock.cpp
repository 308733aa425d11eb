/*
 * Implements the clock on `std::chrono::steady_clock`, so times never run backwards and have no
 * relation to the calendar.
 */
#include "engine/core/SteadyClock.h"

#include <thread>

namespace Engine {

std::unique_ptr<Clock> Clock::CreateDesktop() {
    return std::make_unique<SteadyClock>();
}

Clock::Duration SteadyClock::Now() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

// The deadline is on the same scale as `Now`, not a length of time; one already past returns
// without waiting.
void SteadyClock::SleepUntil(Duration deadline) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline)));
}

} // namespace Engine
