#pragma once

#include "engine/core/Clock.h"

#include <chrono>
#include <functional>
#include <vector>

namespace Engine {

// A clock a test moves by hand. Waiting moves it straight to the deadline, so `Engine::Run`
// goes as fast as the frames can be computed, and every wait is recorded.
class FakeClock : public Clock {
public:
    Duration Now() const override { return m_Now; }
    void SleepUntil(Duration deadline) override {
        sleeps.push_back(deadline - m_Now);
        if (deadline > m_Now) m_Now = deadline;
    }

    void Advance(Duration by) { m_Now += by; }
    void AdvanceSeconds(double seconds) {
        Advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    }

    std::vector<Duration> sleeps; // how long each wait was asked to last (negative: already due)

private:
    Duration m_Now{std::chrono::hours(1)}; // not zero, so nothing relies on the clock's start
};

} // namespace Engine
