#pragma once

#include "engine/core/JobExecutor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

// Desktop job executor: a fixed set of worker threads started on the first job. Destroying it
// drops the work not started yet and waits for what is running.
class ThreadPool : public JobExecutor {
public:
    // 0 threads: one less than the machine's hardware threads (the frame loop keeps one), at
    // least one.
    explicit ThreadPool(std::size_t threads = 0);
    ~ThreadPool() override;

    void Post(std::function<void()> work) override;
    void PostFirst(std::function<void()> work) override;
    std::size_t ThreadCount() const override { return m_ThreadCount; }

    static std::size_t MachineThreads();

private:
    void WorkerLoop();
    void Enqueue(std::function<void()> work, bool first);

    std::size_t m_ThreadCount;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Queue;
    std::vector<std::thread> m_Workers;
    bool m_Stopping = false;
};

} // namespace Engine
