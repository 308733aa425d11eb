#pragma once

#include "engine/core/JobExecutor.h"

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A job executor the test drives by hand: nothing runs until `RunNext`/`RunAll`, and each job
// runs on a thread of its own, so the main-thread check sees it as background work.
class ManualJobExecutor : public Engine::JobExecutor {
public:
    void Post(std::function<void()> work) override { m_Queue.push_back(std::move(work)); }
    std::size_t ThreadCount() const override { return 1; }

    std::size_t queued() const { return m_Queue.size(); }
    bool RunNext() {
        if (m_Queue.empty()) return false;
        auto work = std::move(m_Queue.front());
        m_Queue.pop_front();
        std::thread(std::move(work)).join();
        return true;
    }
    void RunAll() {
        while (RunNext()) {
        }
    }

private:
    std::deque<std::function<void()>> m_Queue;
};
