/*
 * Show only queues its callback; a pump registered with the engine later calls it with the value
 * `rewarded` has by then.
 */
#pragma once

#include "engine/core/Engine.h"
#include "engine/device/RewardedAdverts.h"

#include <functional>
#include <vector>

namespace ZentrelTest {

// Answers every advert with `rewarded` on the next frame, and counts what it was asked.
class FakeRewardedAdverts : public Engine::RewardedAdverts {
public:
    explicit FakeRewardedAdverts(Engine::Engine& engine) : m_Engine(engine) {
        m_Pump = engine.AddPump([this] {
            // Emptied before the calls, so a callback that asks for another advert queues it for
            // the next pump.
            auto due = std::move(m_Pending);
            m_Pending.clear();
            for (auto& done : due)
                done(rewarded);
        });
    }
    ~FakeRewardedAdverts() override { m_Engine.RemovePump(m_Pump); }

    void Show(std::function<void(bool)> done) override {
        ++shown;
        m_Pending.push_back(std::move(done));
    }

    bool rewarded = true;
    int shown = 0;

private:
    Engine::Engine& m_Engine;
    int m_Pump = 0;
    std::vector<std::function<void(bool)>> m_Pending;
};

} // namespace ZentrelTest
