/*
 * Follows background jobs from posting, through the work, to delivery on the main thread, and
 * checks what happens on success, error, cancelling and shutdown. The fixture's tests post with
 * `RunJob`, run the work by hand through the executor, then call `engine.Step()` to deliver, so
 * the order is fixed by the test. The `ThreadPoolJobs` tests use real workers and wait with
 * `WaitIdle`, a flag and a mutex. Callbacks and tasks write to locals by reference, so those
 * locals must outlive the step that delivers.
 */
#include "engine/core/Jobs.h"
#include "ManualJobExecutor.h"
#include "ProcessThreads.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/ThreadPool.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// Jobs and coroutines are started through a component, which becomes their owner, so an empty one
// is enough.
struct Host : Component {};

class JobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine takes ownership and hands back a reference to the concrete type, so this
        // pointer is good for as long as the engine keeps the service.
        executor = &engine.services().Set<JobExecutor>(std::make_unique<ManualJobExecutor>());
        host = GameObject::Create("Host")->AddComponent<Host>();
        // Takes the host through its first frame, so a test begins with a component that is
        // already in the scene.
        engine.Step();
    }
    Engine::Engine engine;
    ManualJobExecutor* executor = nullptr;
    Host* host = nullptr;
};

// The result arrives on the main thread, at the delivery point of the frame after the work ran,
// and never before: a job that finished mid-frame waits for the next frame's delivery.
TEST_F(JobsTest, AwaitedResultComesBackOnTheMainThreadAtTheNextFrame) {
    std::vector<std::string> order;
    std::thread::id workThread, resumeThread;
    std::uint64_t resumedFrame = 0;
    struct Watcher : Component {
        // A local class cannot capture the test's variables, so it gets a pointer, which has to be
        // set before the first step calls `Start`.
        std::vector<std::string>* order = nullptr;
        void Start() override { order->push_back("start of a later component"); }
        void Update() override { order->push_back("update"); }
    };
    // A coroutine lambda reaches its captures through the closure object. It must stay a named
    // local that outlives the task, because a temporary would be gone by the time the task
    // resumes.
    auto body = [&]() -> Task {
        auto job = host->RunJob([&] {
            workThread = std::this_thread::get_id();
            return 6 * 7;
        });
        int value = co_await job;
        resumeThread = std::this_thread::get_id();
        resumedFrame = Time::frameCount();
        order.push_back("resumed with " + std::to_string(value));
    };
    host->StartCoroutine(body());
    auto* watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
    watcher->order = &order;
    engine.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"start of a later component", "update"}));
    // Read after the first step and before the work runs, so a delivery in the very next step
    // gives exactly this value plus one.
    const auto ranAt = Time::frameCount();
    // The work has run and its thread is joined when this returns, yet the task stays suspended
    // until the step below.
    executor->RunAll();
    order.clear();
    engine.Step();
    // After the pumps, before Start and Update.
    EXPECT_EQ(order, (std::vector<std::string>{"resumed with 42", "update"}));
    EXPECT_EQ(resumedFrame, ranAt + 1);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(resumeThread, std::this_thread::get_id());
    EXPECT_EQ(engine.jobs().PendingCount(), 0u);
}

TEST_F(JobsTest, CallbacksGetTheValueOrTheError) {
    int value = 0;
    std::string error;
    host->RunJob([] { return 5; }).Then([&](int v) { value = v; }, [&](auto&) { error = "wrong"; });
    // The return type is spelled out because a body that just throws would be deduced as void, and
    // the success callback here takes an int.
    host->RunJob([]() -> int { throw std::runtime_error("disk on fire"); })
        .Then([&](int) { value = -1; }, [&](const std::exception_ptr& e) { error = JobErrorText(e); });
    bool voidDone = false;
    host->RunJob([] {}).Then([&] { voidDone = true; });
    executor->RunAll();
    engine.Step();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(error, "disk on fire");
    EXPECT_TRUE(voidDone);
}

TEST_F(JobsTest, AnExceptionInAJobIsThrownToTheAwaitingTask) {
    std::string caught;
    auto body = [&]() -> Task {
        auto job = host->RunJob([]() -> std::string { throw std::runtime_error("bad picture"); });
        try {
            // The stored exception comes out of the `co_await` with its own type, so an ordinary
            // typed catch around the wait is enough.
            co_await job;
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    host->StartCoroutine(body());
    // The job is posted inside the task, so this relies on `StartCoroutine` running the body at
    // once up to its first wait. Otherwise the queue would still be empty here.
    executor->RunAll();
    engine.Step();
    EXPECT_EQ(caught, "bad picture");
}

// Covers a cancel at three moments: before the work starts, after it has finished but before
// delivery, and while it runs. Just the second job gets to `++ran`, so the count ends at 1.
TEST_F(JobsTest, ACancelledJobDeliversNothing) {
    int ran = 0, delivered = 0;
    bool tokenSawCancel = false;
    auto before = host->RunJob([&] { ++ran; });
    before.Then([&] { ++delivered; });
    auto after = host->RunJob([&] { ++ran; });
    after.Then([&] { ++delivered; });
    std::atomic<bool> started{false};
    auto during = host->RunJob([&](const JobToken& token) {
        started = true;
        while (!token.IsCancelled())
            std::this_thread::yield();
        tokenSawCancel = true;
        return 0;
    });
    during.Then([&](int) { ++delivered; });
    before.Cancel();     // not started: its work never runs
    // A cancelled job keeps its place in the queue, so one call is spent on it. Without this call
    // the next one would not reach `after`.
    executor->RunNext(); // skipped
    executor->RunNext(); // `after` runs...
    after.Cancel();      // ...but is cancelled before delivery
    // `RunNext` blocks until the work ends, and this work ends when it is cancelled, so it needs a
    // second thread while the main one cancels. The executor's queue has no lock: leave it alone
    // until the join.
    std::thread worker([&] { executor->RunNext(); });
    // Cancelling before the work has begun would merely repeat the case of `before`.
    while (!started)
        std::this_thread::yield();
    during.Cancel(); // long work sees it and stops early
    worker.join();
    engine.Step();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(tokenSawCancel);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(before.IsCancelled());
    // The work did run, but a job counts as done by its delivery, which the cancel prevented.
    EXPECT_FALSE(after.IsDone());
    EXPECT_EQ(engine.jobs().PendingCount(), 0u);
}

TEST_F(JobsTest, CancellingWhileATaskWaitsResumesItWithJobCancelled) {
    Job<int> job;
    bool sawCancel = false;
    int errorsLogged = 0;
    auto listener =
        Log::Listen([&](LogLevel level, const std::string&) { errorsLogged += level == LogLevel::Error; });
    auto body = [&]() -> Task {
        try {
            co_await job;
        } catch (const JobCancelled&) {
            sawCancel = true;
        }
    };
    // Lets `JobCancelled` escape from the task, which must end it quietly: not running any more,
    // and no error in the log.
    auto uncaught = [&]() -> Task { co_await job; };
    // Both tasks read `job` by reference, so it has to be assigned before they are started.
    job = host->RunJob([] { return 1; });
    host->StartCoroutine(body());
    auto quiet = host->StartCoroutine(uncaught());
    job.Cancel();
    executor->RunAll();
    engine.Step();
    listener.Reset();
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(quiet.IsRunning());
    EXPECT_EQ(errorsLogged, 0);
    EXPECT_FALSE(job.IsDone());
}

TEST_F(JobsTest, AJobWhoseOwnerWasDestroyedDeliversNothing) {
    int delivered = 0;
    bool otherTaskCancelled = false;
    auto* owner = GameObject::Create("Owner")->AddComponent<Host>();
    auto job = owner->RunJob([] { return 3; });
    job.Then([&](int) { ++delivered; });
    // A task elsewhere that waits on the dead owner's job unwinds instead of hanging.
    auto body = [&]() -> Task {
        try {
            co_await job;
        } catch (const JobCancelled&) {
            otherTaskCancelled = true;
        }
    };
    host->StartCoroutine(body());
    Destroy(&owner->gameObject());
    // The owner is gone after this step while its work is still queued, so the executor is driven
    // for a job with nobody to deliver to.
    engine.Step();
    executor->RunAll();
    engine.Step();
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(otherTaskCancelled);
    EXPECT_FALSE(job.IsDone());
}

TEST_F(JobsTest, TouchingTheSceneFromAJobFailsAndReachesTheCaller) {
    std::string error;
    host->RunJob([] { GameObject::Create("FromAWorker"); })
        .Then([] {}, [&](const std::exception_ptr& e) { error = JobErrorText(e); });
    // This handler appends while the one above assigns, so the test depends on delivery in posting
    // order. The other way round, the assignment would wipe this text.
    host->RunJob([this] { host->gameObject().SetActive(false); })
        .Then([] {}, [&](const std::exception_ptr& e) { error += "|" + JobErrorText(e); });
    executor->RunAll();
    engine.Step();
    EXPECT_NE(error.find("GameObject::Create touched off the main thread"), std::string::npos) << error;
    EXPECT_NE(error.find("GameObject::SetActive touched off the main thread"), std::string::npos) << error;
    // The check throws before the scene is changed, so no object was made and the host is still
    // active.
    EXPECT_EQ(engine.activeScene().FindRoot("FromAWorker"), nullptr);
    EXPECT_TRUE(host->gameObject().IsActiveSelf());
}

TEST_F(JobsTest, ALogLineFromAJobReachesListenersOnTheMainThread) {
    std::vector<std::thread::id> seenOn;
    auto listener = Log::Listen([&](LogLevel, const std::string& line) {
        if (line == "from a job") seenOn.push_back(std::this_thread::get_id());
    });
    host->RunJob([] { Log::Info("from a job"); }).Then([] {});
    executor->RunAll();
    // The job has already logged, but its line is held back until the main thread takes its next
    // step.
    EXPECT_TRUE(seenOn.empty());
    engine.Step();
    listener.Reset();
    ASSERT_EQ(seenOn.size(), 1u);
    EXPECT_EQ(seenOn[0], std::this_thread::get_id());
}

// The real pool: many jobs in parallel, every result delivered once; the engine going away with
// jobs still queued or running delivers nothing, does not hang and leaves none of its threads.
TEST(ThreadPoolJobs, RunsEveryJobAndStopsCleanlyWithWorkInFlight) {
    int delivered = 0;
    // Taken before the engine exists, so the pool's workers count as new inside the block and must
    // be gone after it.
    const auto threadsBefore = ProcessThreads::Running();
    {
        Engine::Engine engine;
        auto* host = GameObject::Create("Host")->AddComponent<Host>();
        long sum = 0;
        for (int i = 1; i <= 200; ++i)
            host->RunJob([i] { return i; }).Then([&](int v) {
                sum += v;
                ++delivered;
            });
        // Waits for the work alone. The callbacks run in the step that follows, on this thread,
        // which is why `sum` and `delivered` need no lock.
        engine.jobs().WaitIdle();
        engine.Step();
        EXPECT_EQ(delivered, 200);
        // The sum is 20100. One result lost and another delivered twice would keep the count at
        // 200 but change this.
        EXPECT_EQ(sum, 200 * 201 / 2);
        EXPECT_EQ(ProcessThreads::Running().size(), threadsBefore.size() + ThreadPool::MachineThreads());
        // 64 sleeps of 200 microseconds are 12.8 ms of work, still queued or running when the
        // block ends. No step follows, so `delivered` must stay at 200.
        for (int i = 0; i < 64; ++i)
            host->RunJob([] { std::this_thread::sleep_for(std::chrono::microseconds(200)); }).Then([&] {
                ++delivered;
            });
    }
    EXPECT_EQ(delivered, 200);
    EXPECT_EQ(ProcessThreads::Running(), threadsBefore)
        << ProcessThreads::DescribeNew(threadsBefore, ProcessThreads::Running());
}

// A job run first overtakes the ones waiting, and not the one already running.
TEST(ThreadPoolJobs, AJobRunFirstStartsBeforeTheJobsAlreadyWaiting) {
    Engine::Engine engine;
    // One worker makes the starting order the queue's order; with two, the recorded order could
    // vary from run to run.
    engine.services().Set<JobExecutor>(std::make_unique<ThreadPool>(1));
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    std::atomic<bool> release{false};
    std::mutex mutex;
    std::vector<std::string> order;
    auto record = [&](std::string name) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(name));
    };
    auto running = host->RunJob([&] {
        record("running");
        while (!release)
            std::this_thread::yield();
    });
    // The only worker is busy until released, so everything below waits in the queue.
    while (true) {
        // The lock is taken anew in each round, which lets the worker in to add its entry.
        std::lock_guard lock(mutex);
        if (!order.empty()) break;
    }
    auto first = host->RunJob([&] { record("batch 1"); });
    auto second = host->RunJob([&] { record("batch 2"); });
    auto frame = engine.jobs().RunFirst(*host, [&] { record("frame"); });
    release = true;
    engine.jobs().WaitIdle();
    // Read without the lock, as the pool is idle and no job can be writing any more.
    EXPECT_EQ(order, (std::vector<std::string>{"running", "frame", "batch 1", "batch 2"}));
}

} // namespace
