#pragma once

#include "engine/core/Clock.h"

namespace Engine {

// The desktop clock: `std::chrono::steady_clock`, and the thread sleeps to wait.
class SteadyClock : public Clock {
public:
    Duration Now() const override;
    void SleepUntil(Duration deadline) override;
};

} // namespace Engine
