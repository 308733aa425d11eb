#pragma once

#include "engine/core/Job.h"
#include "engine/core/Object.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace Engine {

class Services;

// The engine's side of background work: sends jobs to the `JobExecutor` service and keeps their
// outcomes until the frame loop delivers them on the main thread (see `Job`).
class Jobs {
public:
    explicit Jobs(Services& services) : m_Services(services) {}
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    // `work` is `R()` or `R(const JobToken&)`; it must not touch scene objects (a debug check
    // throws when it does, which reaches the caller as the job's error).
    template <typename F> auto Run(F&& work) { return Start(nullptr, std::forward<F>(work)); }
    // Delivers nothing once `owner` has been destroyed.
    template <typename F> auto Run(const Object& owner, F&& work) {
        return Start(&owner, std::forward<F>(work));
    }
    // As Run, started before the jobs already waiting (see JobExecutor::PostFirst).
    template <typename F> auto RunFirst(const Object& owner, F&& work) {
        return Start(&owner, std::forward<F>(work), true);
    }

    // Jobs submitted and not yet delivered.
    std::size_t PendingCount() const;
    // Blocks until every submitted job has finished running (not delivered: that needs a frame).
    // For tests and benchmarks; the frame loop never waits.
    void WaitIdle();
    // As WaitIdle, giving up after `seconds` of real time; false if work was still running then.
    bool WaitIdleFor(double seconds);

private:
    friend class Engine;

    template <typename F> struct ResultOf {
        static constexpr bool kTakesToken = std::is_invocable_v<F&, const JobToken&>;
        using Type = typename std::conditional_t<kTakesToken, std::invoke_result<F&, const JobToken&>,
                                                 std::invoke_result<F&>>::type;
    };

    template <typename F> auto Start(const Object* owner, F&& work, bool first = false) {
        using Fn = std::decay_t<F>;
        using R = typename ResultOf<Fn>::Type;
        auto state = std::make_shared<detail::JobState<R>>();
        state->work = [w = Fn(std::forward<F>(work))](const JobToken& token) mutable {
            auto call = [&]() -> decltype(auto) {
                if constexpr (ResultOf<Fn>::kTakesToken)
                    return w(token);
                else
                    return w();
            };
            if constexpr (std::is_void_v<R>) {
                call();
                return std::monostate{};
            } else {
                return call();
            }
        };
        if (owner) {
            state->hasOwner = true;
            state->ownerAlive = owner->AliveFlag();
        }
        Submit(state, first);
        return Job<R>(std::move(state));
    }

    void Submit(std::shared_ptr<detail::JobStateBase> state, bool first);
    void Publish(std::shared_ptr<detail::JobStateBase> state);
    // Main thread, once a frame.
    std::vector<std::shared_ptr<detail::JobStateBase>> TakeCompleted();
    // Engine teardown: the executor is gone, nothing more will arrive.
    void DropCompleted();

    Services& m_Services;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Idle;
    std::vector<std::shared_ptr<detail::JobStateBase>> m_Completed;
    std::size_t m_Running = 0;     // submitted, not yet published
    std::size_t m_Undelivered = 0; // submitted, not yet taken by the frame loop
};

} // namespace Engine
