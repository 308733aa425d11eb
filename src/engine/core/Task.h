#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine {

class Component;

// `Job`: resumed by the job delivery of the frame loop, not by the task scheduler.
enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, While, Job };

struct TaskEntry;

// A frame-stepped coroutine. Write `Task Foo() { co_await Seconds(1); ... }` and start it with
// `Component::StartCoroutine`. A task can also `co_await` another task, which then runs inline.
class [[nodiscard]] Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        TaskEntry* entry = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Task() = default;
    explicit Task(Handle h) : m_Handle(h) {}
    Task(Task&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool IsValid() const { return static_cast<bool>(m_Handle); }
    Handle Release() { return std::exchange(m_Handle, {}); }

    // Awaiting a task inside another: the child runs at once, inline in the parent's chain.
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

private:
    void Reset() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }
    Handle m_Handle;
};

// Scheduler record of one started task: what it waits for and which coroutine of its chain
// resumes next.
struct TaskEntry : std::enable_shared_from_this<TaskEntry> {
    Component* host = nullptr;
    std::shared_ptr<bool> hostAlive;
    std::coroutine_handle<Task::promise_type> root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    std::uint64_t waitFrame = 0;
    bool waitedAtEndOfFrame = false;
    std::function<bool()> predicate;
    bool finished = false;
    bool stopped = false;
    bool running = false;

    ~TaskEntry();
    void DestroyFrames();
};

namespace detail {
void Wait(TaskEntry* entry, WaitKind kind, double seconds = 0, std::function<bool()> pred = {});
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::Wait(h.promise().entry, WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::Wait(h.promise().entry, WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

// Scaled seconds: a time scale of 0 holds the task.
struct Seconds {
    double seconds;
    explicit Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::Wait(h.promise().entry, WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};

struct RealSeconds {
    double seconds;
    explicit RealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        detail::Wait(h.promise().entry, WaitKind::RealSeconds, seconds);
    }
    void await_resume() const noexcept {}
};

// g++ 12 destroys an awaiter temporary of the co_await expression twice when it owns
// resources; a predicate that captures by reference owns nothing and is safe. The frame keeps
// the referenced locals alive while the task waits.
template <typename F> inline constexpr bool kSafePredicate = std::is_trivially_destructible_v<F>;

// Resumes on the first frame after the wait began on which the predicate holds.
template <typename F> struct Until {
    static_assert(kSafePredicate<F>, "capture by reference in Until/While predicates ([&], [&x])");
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) { detail::Wait(h.promise().entry, WaitKind::Until, 0, predicate); }
    void await_resume() const noexcept {}
};
template <typename F> Until(F) -> Until<F>;

// Resumes on the first frame after the wait began on which the predicate no longer holds.
template <typename F> struct While {
    static_assert(kSafePredicate<F>, "capture by reference in Until/While predicates ([&], [&x])");
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) { detail::Wait(h.promise().entry, WaitKind::While, 0, predicate); }
    void await_resume() const noexcept {}
};
template <typename F> While(F) -> While<F>;

} // namespace Engine
