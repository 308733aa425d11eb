/*
 * Links awaited tasks into a chain over one shared TaskEntry, whose leaf is the coroutine to
 * resume next. Awaiting a child moves leaf down to it, and the child's end moves leaf back to the
 * parent, both by handing control over directly. The root's promise needs its entry before it
 * first awaits, because children copy the pointer from their parent.
 */
#include "engine/core/Task.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace Engine {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        p.entry->leaf = p.continuation;
        return p.continuation;
    }
    if (p.entry) p.entry->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Task::await_suspend(Handle parent) noexcept {
    auto& child = m_Handle.promise();
    child.entry = parent.promise().entry;
    child.continuation = parent;
    child.entry->leaf = m_Handle;
    return m_Handle;
}

void Task::await_resume() {
    // An exception stored in the child's promise surfaces here, inside the parent that awaited it.
    if (m_Handle && m_Handle.promise().exception) std::rethrow_exception(m_Handle.promise().exception);
}

TaskEntry::~TaskEntry() {
    DestroyFrames();
}

void TaskEntry::DestroyFrames() {
    // Only the root is destroyed by hand: a child's Task object sits in its parent's frame and
    // goes with it.
    if (root) root.destroy();
    root = {};
    leaf = {};
}

namespace detail {
void Wait(TaskEntry* entry, WaitKind kind, double seconds, std::function<bool()> pred) {
    entry->wait = kind;
    entry->waitFrame = Time::frameCount();
    entry->waitedAtEndOfFrame = Engine::Instance() && Engine::Instance()->IsInEndOfFrame();
    entry->predicate = std::move(pred);
    // The wait kind picks the clock: Seconds(2) begun at time() 10 gives resumeAt 12.
    if (kind == WaitKind::Seconds)
        entry->resumeAt = Time::time() + seconds;
    else if (kind == WaitKind::RealSeconds)
        entry->resumeAt = Time::unscaledTime() + seconds;
}
} // namespace detail

void TaskHandle::Stop() {
    auto e = m_Entry.lock();
    if (!e || e->finished || e->stopped) return;
    e->stopped = true;
    // A task that stops itself is still on the stack: its frames go when it suspends.
    if (!e->running) e->DestroyFrames();
}

bool TaskHandle::IsRunning() const {
    auto e = m_Entry.lock();
    return e && !e->finished && !e->stopped;
}

} // namespace Engine
