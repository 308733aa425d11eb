#include "engine/core/ThreadPool.h"

#include <algorithm>
#include <pthread.h>

namespace Engine {

std::unique_ptr<JobExecutor> JobExecutor::CreateDesktop() {
    return std::make_unique<ThreadPool>();
}

std::size_t ThreadPool::MachineThreads() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::max<std::size_t>(1, hardware > 1 ? hardware - 1 : 1);
}

ThreadPool::ThreadPool(std::size_t threads) : m_ThreadCount(threads ? threads : MachineThreads()) {}

ThreadPool::~ThreadPool() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
        dropped.swap(m_Queue);
    }
    m_Wake.notify_all();
    for (auto& t : m_Workers)
        t.join();
    // Dropped here, on the thread that owns the pool, after the workers are gone.
    dropped.clear();
}

void ThreadPool::Post(std::function<void()> work) {
    Enqueue(std::move(work), false);
}

void ThreadPool::PostFirst(std::function<void()> work) {
    Enqueue(std::move(work), true);
}

void ThreadPool::Enqueue(std::function<void()> work, bool first) {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stopping) return;
        if (first)
            m_Queue.push_front(std::move(work));
        else
            m_Queue.push_back(std::move(work));
        // Threads start with the first job: most engines (and most tests) never run one.
        if (m_Workers.empty())
            for (std::size_t i = 0; i < m_ThreadCount; ++i)
                m_Workers.emplace_back([this] { WorkerLoop(); });
    }
    m_Wake.notify_one();
}

void ThreadPool::WorkerLoop() {
    // Named, so a thread left running shows in /proc and in a debugger as the pool's.
    pthread_setname_np(pthread_self(), "job-worker");
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
            if (m_Stopping) return;
            work = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        work();
    }
}

} // namespace Engine
