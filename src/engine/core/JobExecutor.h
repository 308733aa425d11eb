#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace Engine {

// Where jobs run. The desktop back end is a thread pool sized to the machine; a test may put a
// hand-driven one in place to choose exactly when each job runs.
class JobExecutor {
public:
    virtual ~JobExecutor() = default;
    // Runs `work` once on some thread other than the caller's, or never if the executor is
    // destroyed first (then `work` is simply dropped).
    virtual void Post(std::function<void()> work) = 0;
    // As Post, ahead of the work still waiting: for what someone is waiting on right now (a camera
    // frame) when batches of background work (a catalogue's pictures) fill the queue.
    virtual void PostFirst(std::function<void()> work) { Post(std::move(work)); }
    virtual std::size_t ThreadCount() const = 0;

    static std::unique_ptr<JobExecutor> CreateDesktop();
};

} // namespace Engine
