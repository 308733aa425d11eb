/*
 * Takes a job from submission to the list of finished states. Submit counts it and hands the
 * executor a closure; that closure executes the state and calls Publish, which files it until
 * TakeCompleted collects the batch. Both counters and the list are shared under m_Mutex.
 */
#include "engine/core/Jobs.h"

#include "engine/core/JobExecutor.h"
#include "engine/core/Services.h"

#include <chrono>

namespace Engine {

std::string JobErrorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

namespace {

// Publishes its job exactly once: after the work ran, or as cancelled when the executor drops
// the work without running it.
struct Dispatch {
    using Publisher = std::function<void(std::shared_ptr<detail::JobStateBase>)>;
    Dispatch(std::shared_ptr<detail::JobStateBase> s, Publisher p)
        : state(std::move(s)), publish(std::move(p)) {}
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    std::shared_ptr<detail::JobStateBase> state;
    Publisher publish;
    bool ran = false;

    ~Dispatch() {
        if (ran || !state) return;
        state->cancelled.store(true, std::memory_order_relaxed);
        publish(std::move(state));
    }
};

} // namespace

void Jobs::Submit(std::shared_ptr<detail::JobStateBase> state, bool first) {
    // Fetched before counting: Get can throw, and a job counted by then would keep WaitIdle
    // blocked.
    JobExecutor& executor = m_Services.Get<JobExecutor>();
    {
        std::lock_guard lock(m_Mutex);
        // Counted before posting, since the work may publish before Post even returns.
        ++m_Running;
        ++m_Undelivered;
    }
    // Shared because std::function copies its callable: the destructor must run only when the last
    // copy goes. The publisher holds `this`, so this object must outlive the executor's closures.
    auto dispatch = std::make_shared<Dispatch>(
        std::move(state), [this](std::shared_ptr<detail::JobStateBase> s) { Publish(std::move(s)); });
    auto run = [dispatch] {
        dispatch->state->Execute();
        // Set before publishing so the destructor does not publish again.
        dispatch->ran = true;
        dispatch->publish(dispatch->state);
    };
    if (first)
        executor.PostFirst(std::move(run));
    else
        executor.Post(std::move(run));
}

void Jobs::Publish(std::shared_ptr<detail::JobStateBase> state) {
    {
        std::lock_guard lock(m_Mutex);
        m_Completed.push_back(std::move(state));
        // Same lock as the push, so once WaitIdle returns every outcome is in the list.
        --m_Running;
    }
    m_Idle.notify_all();
}

std::vector<std::shared_ptr<detail::JobStateBase>> Jobs::TakeCompleted() {
    std::lock_guard lock(m_Mutex);
    auto out = std::move(m_Completed);
    m_Completed.clear();
    // With three submitted and two finished, this takes two and leaves one undelivered.
    m_Undelivered -= out.size();
    return out;
}

void Jobs::DropCompleted() {
    auto dropped = TakeCompleted();
    for (auto& s : dropped)
        s->Release();
}

std::size_t Jobs::PendingCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Undelivered;
}

void Jobs::WaitIdle() {
    std::unique_lock lock(m_Mutex);
    m_Idle.wait(lock, [this] { return m_Running == 0; });
}

bool Jobs::WaitIdleFor(double seconds) {
    std::unique_lock lock(m_Mutex);
    return m_Idle.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Running == 0; });
}

} // namespace Engine
