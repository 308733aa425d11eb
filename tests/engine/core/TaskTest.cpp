/*
 * Tests coroutines that a component starts and the engine resumes frame by frame. A task runs at
 * once up to its first wait; after that it moves only when the test steps the engine or runs it
 * for a stretch of time. Counters captured by reference show how far each task got. A task belongs
 * to its host component and ends early when it is stopped, when the host is destroyed or when the
 * host's object is switched off. Delayed calls follow their host's lifetime too.
 */
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Engine;

namespace {

class Host : public Component {};

class TaskTest : public ::testing::Test {
protected:
    // Must stay ahead of host: members are initialised in the order of declaration, and creating
    // the object needs a live engine.
    Engine::Engine engine;
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
};

// Counts once the given wait is over. The function is taken by value, so it lives in the
// coroutine's frame across the suspension; counter stays a reference and must outlive the task.
Task WaitThen(std::function<Task()> wait, int& counter) {
    co_await wait();
    ++counter;
}

// Has no end of its own, so the count stops growing exactly when something else stops the task.
Task Forever(int& steps) {
    for (;;) {
        co_await NextFrame{};
        ++steps;
    }
}

TEST_F(TaskTest, SecondsAreScaledAndRealSecondsAreNot) {
    int scaled = 0, real = 0;
    auto wait = [](double s) -> Task { co_await Seconds(s); };
    auto waitReal = [](double s) -> Task { co_await RealSeconds(s); };
    host->StartCoroutine(WaitThen([&] { return wait(0.5); }, scaled));
    host->StartCoroutine(WaitThen([&] { return waitReal(0.5); }, real));
    // Set after both waits began: a scaled wait already under way must freeze as well.
    Time::SetTimeScale(0);
    engine.RunFor(1.0, 0.1f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    // 0.35 of scaled time falls short of 0.5; the further 0.2 brings it to at least 0.55.
    engine.RunFor(0.35, 0.1f);
    EXPECT_EQ(scaled, 0);
    engine.RunFor(0.2, 0.1f);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TaskTest, ConditionsSeeTheTasksOwnLocals) {
    auto flag = std::make_shared<bool>(false);
    int done = 0;
    // The pointer is copied into the frame and the conditions refer to that copy, so the frame
    // must stay put while they are polled. A count of 1 at the end shows that the finished task
    // released it.
    auto body = [&](std::shared_ptr<bool> f) -> Task {
        co_await Until([&f] { return *f; });
        co_await While([&f] { return !*f; });
        co_await Seconds(0.1);
        ++done;
    };
    host->StartCoroutine(body(flag));
    engine.Step();
    *flag = true;
    engine.RunFor(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(flag.use_count(), 1);
}

TEST_F(TaskTest, UntilAndWhileCheckOnLaterFrames) {
    bool flag = true;
    int untilDone = 0, whileDone = 0;
    auto until = [&]() -> Task { co_await Until([&] { return flag; }); };
    auto whileTrue = [&]() -> Task { co_await While([&] { return flag; }); };
    host->StartCoroutine(WaitThen(until, untilDone));
    host->StartCoroutine(WaitThen(whileTrue, whileDone));
    EXPECT_EQ(untilDone, 0); // never in the frame it began, even when already true
    // The first check comes a frame after the wait began. Until ends at once as flag is true,
    // while While goes on for the same reason.
    engine.Step();
    EXPECT_EQ(untilDone, 1);
    EXPECT_EQ(whileDone, 0);
    flag = false;
    engine.Step();
    EXPECT_EQ(whileDone, 1);
}

TEST_F(TaskTest, NestedTasksRunInlineAndPassExceptionsUp) {
    std::vector<int> order;
    // A lambda coroutine reaches its captures through the closure object, which the frame does not
    // copy, so these closures must outlive their tasks.
    auto child = [&]() -> Task {
        order.push_back(1);
        co_await NextFrame{};
        order.push_back(2);
    };
    auto parent = [&]() -> Task {
        order.push_back(0);
        co_await child();
        order.push_back(3);
        auto failing = []() -> Task {
            co_await NextFrame{};
            throw std::runtime_error("boom");
        };
        try {
            co_await failing();
        } catch (const std::runtime_error&) {
            order.push_back(4);
        }
    };
    auto handle = host->StartCoroutine(parent());
    // No step has run yet: parent and child both ran inside StartCoroutine, up to the child's
    // first wait.
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    engine.Step();
    // One step yields both 2 and 3, because the end of the child resumes the parent in the same
    // frame. The failing task then starts and waits for the next one.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    engine.Step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(TaskTest, UncaughtExceptionIsLoggedAndEndsOnlyThatTask) {
    std::vector<std::string> errors;
    auto id = Log::Listen([&](LogLevel l, const std::string& t) {
        if (l == LogLevel::Error) errors.push_back(t);
    });
    auto failing = []() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("kaput");
    };
    int steps = 0;
    host->StartCoroutine(failing());
    host->StartCoroutine(Forever(steps));
    engine.Step();
    engine.Step();
    id.Reset();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("kaput"), std::string::npos);
    // One count for each step: the exception cut short neither its own frame nor the one after.
    EXPECT_EQ(steps, 2);
}

TEST_F(TaskTest, StoppedByHandleByDestructionAndByDeactivation) {
    int a = 0, b = 0, c = 0;
    auto handle = host->StartCoroutine(Forever(a));
    auto* other = GameObject::Create("Other")->AddComponent<Host>();
    other->StartCoroutine(Forever(b));
    auto* third = GameObject::Create("Third")->AddComponent<Host>();
    third->StartCoroutine(Forever(c));
    engine.Step();
    handle.Stop();
    Destroy(other);
    // Unlike Destroy, this stops the task at once, so c stays at 1 while b gains one more frame.
    third->gameObject().SetActive(false);
    engine.RunFor(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2); // destruction is at the end of its frame
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(handle.IsRunning());
    third->gameObject().SetActive(true);
    engine.Step();
    EXPECT_EQ(c, 1); // tasks do not come back with the object
    EXPECT_EQ(engine.RunningTaskCount(), 0u);
}

TEST_F(TaskTest, TaskMayStopItselfWhileRunning) {
    // Filled in when StartCoroutine returns. The body waits a frame before using it, otherwise
    // Stop would act on an empty handle.
    TaskHandle self;
    int after = 0;
    auto body = [&]() -> Task {
        co_await NextFrame{};
        // Stop returns to the running body, which goes on to its next wait and is not resumed from
        // there.
        self.Stop();
        co_await NextFrame{};
        ++after;
    };
    self = host->StartCoroutine(body());
    engine.RunFor(0.2);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(TaskTest, ConditionMayStopItsOwnTaskOrSwitchOffItsHost) {
    TaskHandle self;
    int after = 0;
    auto body = [&]() -> Task {
        int localSeen = 7;
        // The condition returns true, which would normally end the wait. The stop wins, but the
        // frame must not be freed until the condition has returned, since it still reads
        // localSeen.
        co_await Until([&] {
            self.Stop();
            return localSeen == 7; // reads the frame after stopping it
        });
        ++after;
    };
    self = host->StartCoroutine(body());
    auto* other = GameObject::Create("Other")->AddComponent<Host>();
    auto body2 = [&]() -> Task {
        // The same from the host's side: returning false would end the wait, yet switching off the
        // host has already stopped the task.
        co_await While([&] {
            other->gameObject().SetActive(false);
            return false;
        });
        ++after;
    };
    auto second = other->StartCoroutine(body2());
    engine.RunFor(0.2);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(self.IsRunning());
    EXPECT_FALSE(second.IsRunning());
}

TEST_F(TaskTest, EndOfFrameResumesInTheSameFrame) {
    std::vector<int> resumedAt;
    auto body = [&]() -> Task {
        co_await EndOfFrame{};
        resumedAt.push_back(static_cast<int>(Time::frameCount()));
        co_await EndOfFrame{}; // asked for during the end of a frame: the next frame's end
        resumedAt.push_back(static_cast<int>(Time::frameCount()));
    };
    // Starts the task from within Update, so that its first wait begins in the middle of a frame
    // and can end with that same frame. Clearing fn makes it start only once.
    struct Starter : Component {
        std::function<void()> fn;
        void Update() override {
            if (fn) fn();
            fn = nullptr;
        }
    };
    auto* s = GameObject::Create("S")->AddComponent<Starter>();
    s->fn = [&] { s->StartCoroutine(body()); };
    engine.Step();
    engine.Step();
    engine.Step();
    // Started in frame 1, it resumes at the end of 1 and then of 2; the third step has nothing
    // left to resume.
    EXPECT_EQ(resumedAt, (std::vector<int>{1, 2}));
}

TEST_F(TaskTest, DelayedCallsRunOnceUnlessCancelledOrHostDestroyed) {
    int ran = 0, cancelled = 0, orphaned = 0, allCancelled = 0;
    host->Invoke([&] { ++ran; }, 0.5f);
    auto h = host->Invoke([&] { ++cancelled; }, 0.5f);
    h.Cancel();
    auto* other = GameObject::Create("O")->AddComponent<Host>();
    other->Invoke([&] { ++orphaned; }, 0.5f);
    Destroy(other);
    auto* third = GameObject::Create("T")->AddComponent<Host>();
    third->Invoke([&] { ++allCancelled; }, 0.2f);
    third->Invoke([&] { ++allCancelled; }, 0.3f);
    third->CancelInvoke();
    // 0.4 is past the 0.2 and 0.3 delays but short of 0.5, so a cancelled call would have shown by
    // now and the live one must not.
    engine.RunFor(0.4);
    EXPECT_EQ(ran, 0);
    // Several times the delay, so a call that repeated would push ran above 1.
    engine.RunFor(2.0);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(orphaned, 0);
    EXPECT_EQ(allCancelled, 0);
    EXPECT_FALSE(h.IsPending());
}

TEST_F(TaskTest, RunUntilStopsAtThePredicateOrTheFrameLimit) {
    EXPECT_TRUE(engine.RunUntil([] { return Time::frameCount() >= 5; }, 100));
    EXPECT_EQ(Time::frameCount(), 5u);
    // The limit counts frames from this call, not from the start: 5 + 3 = 8.
    EXPECT_FALSE(engine.RunUntil([] { return false; }, 3));
    EXPECT_EQ(Time::frameCount(), 8u);
}

} // namespace
