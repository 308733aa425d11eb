#pragma once

#include <memory>

namespace Engine {

struct TaskEntry;

// Refers to a running task; empty once the task has ended.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<TaskEntry> e) : m_Entry(std::move(e)) {}
    void Stop();
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    std::weak_ptr<TaskEntry> m_Entry;
};

} // namespace Engine
