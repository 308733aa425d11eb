#pragma once

#include "engine/core/Task.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

class Jobs;

// What `co_await` of a cancelled job throws, so the waiting task can unwind. A task that lets it
// escape ends quietly: cancelling is not a failure.
class JobCancelled : public std::runtime_error {
public:
    JobCancelled() : std::runtime_error("the job was cancelled") {}
};

// Handed to a job's work so that long work can stop early once nobody wants its result.
class JobToken {
public:
    explicit JobToken(const std::atomic<bool>* cancelled) : m_Cancelled(cancelled) {}
    bool IsCancelled() const { return m_Cancelled->load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>* m_Cancelled;
};

// The text of a job's failure, for logs and error callbacks.
std::string JobErrorText(const std::exception_ptr& error);

namespace detail {

// One job from submission to delivery. The work runs on a pool thread and writes `error` or the
// value before the state is published to the main thread; everything else is touched on the
// main thread only.
struct JobStateBase {
    std::atomic<bool> cancelled{false};
    bool hasOwner = false;
    std::shared_ptr<bool> ownerAlive;
    std::exception_ptr error;
    bool delivered = false;
    std::vector<std::weak_ptr<TaskEntry>> waiters;

    virtual ~JobStateBase() = default;
    virtual void Execute() noexcept = 0;
    // Main thread: hands the outcome to the callbacks (not called when cancelled or orphaned).
    virtual void Deliver() = 0;
    // Main thread: frees the work and callbacks, whose captures may own main-thread things.
    virtual void Release() = 0;

    bool IsOrphaned() const { return hasOwner && !(ownerAlive && *ownerAlive); }
};

template <typename T> struct ValueCallbackOf { using Type = std::function<void(T)>; };
template <> struct ValueCallbackOf<void> { using Type = std::function<void()>; };

template <typename T> struct JobState : JobStateBase {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using ValueCallback = typename ValueCallbackOf<T>::Type;

    std::function<Value(const JobToken&)> work;
    std::optional<Value> value;
    ValueCallback onValue;
    std::function<void(const std::exception_ptr&)> onError;

    void Execute() noexcept override {
        if (cancelled.load(std::memory_order_relaxed)) return;
        try {
            value.emplace(work(JobToken(&cancelled)));
        } catch (...) {
            error = std::current_exception();
        }
    }

    void Deliver() override {
        if (error) {
            if (onError) onError(error);
        } else if (onValue && value) {
            if constexpr (std::is_void_v<T>)
                onValue();
            else
                onValue(std::move(*value));
        }
    }

    void Release() override {
        work = nullptr;
        onValue = nullptr;
        onError = nullptr;
    }
};

} // namespace detail

// A piece of work on the engine's thread pool, started with `Jobs::Run` (or
// `Component::RunJob`). Its outcome comes back on the main thread at a fixed point of the frame,
// right after the device pumps, in one of two ways:
//
//     auto job = RunJob([path] { return DecodeFile(path); });
//     Picture p = co_await job;    // inside a Task: the value, or the job's exception rethrown
//
//     RunJob(work).Then([](Picture p) { ... }, [](const std::exception_ptr& e) { ... });
//
// A cancelled job delivers nothing (a waiting task gets `JobCancelled`), and neither does one
// whose owner was destroyed before the outcome arrived. `co_await` wants a named job: g++ 12
// destroys a resource-owning temporary of a co_await expression twice.
template <typename T> class [[nodiscard]] Job {
public:
    using State = detail::JobState<T>;

    Job() = default;
    explicit Job(std::shared_ptr<State> state) : m_State(std::move(state)) {}

    explicit operator bool() const { return static_cast<bool>(m_State); }
    // Nothing is delivered after this, even if the work already finished.
    void Cancel() {
        if (m_State) m_State->cancelled.store(true, std::memory_order_relaxed);
    }
    bool IsCancelled() const { return m_State && m_State->cancelled.load(std::memory_order_relaxed); }
    // The outcome arrived on the main thread (success or error).
    bool IsDone() const { return m_State && m_State->delivered; }

    // Callbacks on the main thread; exactly one runs unless the job is cancelled or orphaned.
    Job& Then(typename State::ValueCallback onValue,
              std::function<void(const std::exception_ptr&)> onError = {}) & {
        m_State->onValue = std::move(onValue);
        m_State->onError = std::move(onError);
        return *this;
    }
    Job&& Then(typename State::ValueCallback onValue,
               std::function<void(const std::exception_ptr&)> onError = {}) && {
        Then(std::move(onValue), std::move(onError));
        return std::move(*this);
    }

    struct Awaiter {
        State* state; // the named job keeps it alive in the task's frame
        bool await_ready() const noexcept {
            return state->delivered || state->cancelled.load(std::memory_order_relaxed);
        }
        void await_suspend(Task::Handle h) const {
            TaskEntry* entry = h.promise().entry;
            state->waiters.push_back(entry->weak_from_this());
            detail::Wait(entry, WaitKind::Job);
        }
        T await_resume() const {
            if (state->cancelled.load(std::memory_order_relaxed)) throw JobCancelled();
            if (state->error) std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>) return std::move(*state->value);
        }
    };
    Awaiter operator co_await() & { return Awaiter{m_State.get()}; }
    void operator co_await() && = delete;

private:
    std::shared_ptr<State> m_State;
};

} // namespace Engine
