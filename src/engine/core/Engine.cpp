/*
 * Drives the frame loop and the lives of scenes, objects, components, coroutines and delayed
 * calls. `Step` is one frame, and the order of its calls is the contract the rest relies on:
 * loads, pumps and job results come first, then starts, updates, tasks and delayed calls, then
 * late updates and rendering, and destruction last. Hooks may change the very lists being walked,
 * so passes go by index, removals leave gaps or flags that are swept at the end of the frame, and
 * queues are moved out before they are worked through.
 */
#include "engine/core/Engine.h"

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/JobExecutor.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace Engine {
namespace {

// Runs a piece of app code so that an exception ends up in the log instead of unwinding through
// the frame loop; whatever comes after it in the frame still runs.
template <typename Fn> void Guarded(const char* what, const std::string& who, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("{0} of '{1}' failed: {2}", what, who, e.what());
    } catch (...) {
        Log::Error("{0} of '{1}' failed with an unknown exception", what, who);
    }
}

// Has to equal the initial value of `Component::m_UpdateSlot`, which stands for "not in the update
// list".
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

} // namespace

Engine::Engine() {
    // Thrown before anything is claimed, so a failed second construction leaves the running engine
    // as it was.
    if (s_Instance) throw std::logic_error("only one Engine may exist at a time");
    s_Instance = this;
    MainThread::Claim();
    m_ActiveScene = std::make_unique<Scene>("Untitled");
    m_PersistentScene = std::make_unique<Scene>("DontDestroyOnLoad");
}

Engine::~Engine() {
    // No job may run on behalf of objects that are about to go: the pool stops (running work
    // finishes, queued work is dropped) and undelivered outcomes are thrown away.
    m_Services.Remove<JobExecutor>();
    m_Jobs.DropCompleted();
    // Hooks run while everything still exists, so observers and services can detach cleanly.
    for (Scene* scene : {m_ActiveScene.get(), m_PersistentScene.get()})
        TearDownScene(*scene);
    m_Tasks.clear();
    m_Invokes.clear();
    m_ActiveScene.reset();
    m_PersistentScene.reset();
    m_Messages.RemoveAll();
    // The app's state after the scenes, whose teardown may still read or clear it.
    m_State.Clear();
    // Services last: components may use them in their teardown.
    m_Services.Clear();
    // Cleared this late because hooks and services that run during the teardown may still ask for
    // the running engine.
    s_Instance = nullptr;
    MainThread::Release();
}

Engine& Engine::RunningEngine(std::string_view user) {
    if (!s_Instance) throw std::logic_error(std::string(user) + " used without a running engine");
    return *s_Instance;
}

Scene& Engine::SceneForNewObjects() {
    return m_SceneUnderConstruction ? *m_SceneUnderConstruction : *m_ActiveScene;
}

// ---- frame loop ---------------------------------------------------------------------------

void Engine::Step(float dt) {
    // Time moves first, so whatever runs in this frame sees the same clock.
    m_Time.Advance(dt);

    // A load asked for during a frame is carried out here in the next one, when no component is in
    // the middle of an update.
    CompleteSceneLoads();
    // The size is read again on each turn and the function is copied, because a pump may add or
    // remove pumps while it runs, which can move or destroy the stored one.
    for (std::size_t i = 0; i < m_Pumps.size(); ++i) {
        auto fn = m_Pumps[i].fn;
        Guarded("Pump", "engine", fn);
    }
    // Comes before the starts and updates, so those already see in this frame what the job
    // callbacks changed.
    DeliverJobs();
    Log::DeliverDeferred();
    RunStarts();
    RunUpdates(false);
    ResumeTasks(false);
    RunInvokes();
    RunUpdates(true);
    // Slots may move only here, once both update passes are over; a pass under way goes by index.
    CompactUpdateList();
    for (std::size_t i = 0; i < m_RenderSteps.size(); ++i) {
        auto fn = m_RenderSteps[i].fn;
        Guarded("Render step", "engine", fn);
    }
    m_InEndOfFrame = true;
    ResumeTasks(true);
    m_InEndOfFrame = false;
    // Objects passed to `Destroy` during the frame stay usable until this point.
    ProcessDestroys();
    std::erase_if(m_Tasks, [](const auto& e) { return e->finished || e->stopped; });
    std::erase_if(m_Invokes, [](const auto& e) { return e->done || e->cancelled; });
    // Edges of this frame are spent; whatever arrives before the next frame belongs to it.
    Input::Current().BeginFrame();
}

void Engine::RunFor(double seconds, float dt) {
    // Ends a nanosecond early, so a sum of steps that rounds to just below the target does not
    // cost an extra frame. With `seconds` at 0 or below no step is made.
    const double end = m_Time.unscaledTime + seconds - 1e-9;
    while (m_Time.unscaledTime < end && !m_QuitRequested)
        Step(dt);
}

bool Engine::RunUntil(const std::function<bool()>& predicate, int maxFrames, float dt) {
    // The predicate is checked before each step and once more after the last: a `maxFrames` of 3
    // allows up to three steps and four checks, and 0 only checks.
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        Step(dt);
    }
    return predicate();
}

void Engine::Run(double realSeconds, int framesPerSecond) {
    using Duration = Clock::Duration;
    Clock& clock = m_Services.Get<Clock>();
    // A rate below 1 counts as 1, which keeps the division valid; 60 gives a frame of 16,666,666
    // ns.
    const auto frame = std::chrono::duration_cast<Duration>(
        std::chrono::duration<double>(1.0 / std::max(1, framesPerSecond)));
    // Negative times become 0, and the loop applies the limit only when `realSeconds` is above 0.
    // Otherwise it runs until a quit is requested or signalled.
    const auto limit =
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(std::max(0.0, realSeconds)));
    const Duration start = clock.Now();
    Duration last = start;
    Duration next = start;
    while (!m_QuitRequested && !QuitSignals::Received()) {
        const Duration now = clock.Now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        // A long stall is passed on as 0.1 s at most: after two seconds in a debugger the game
        // moves on by a tenth of a second instead of leaping ahead.
        Step(static_cast<float>(std::min(elapsed, 0.1)));
        // Tested after the step, so even a very short limit gives one frame unless a quit came
        // first.
        if (realSeconds > 0 && clock.Now() - start >= limit) break;
        // The deadline advances from the previous deadline, not from the current time, so small
        // delays in waking up do not add up. At 50 frames per second, a first step of 5 ms is
        // followed by a sleep of 15 ms; one of 30 ms puts the deadline at 30 ms and the next frame
        // starts at once.
        next += frame;
        const Duration after = clock.Now();
        if (next > after)
            clock.SleepUntil(next);
        else
            next = after; // fell behind: do not try to catch up with a burst of frames
    }
}

// ---- lifecycle ----------------------------------------------------------------------------

void Engine::ComponentAttached(Component* c) {
    // While a scene is being built nothing wakes; `BuildScene` goes through this list once the
    // builder has returned. Otherwise a component on an inactive object waits until something
    // activates it.
    if (m_BuildDepth > 0) {
        m_DeferredAwake.push_back(c);
        return;
    }
    if (c->gameObject().IsActiveInHierarchy()) ActivateComponent(c);
}

void Engine::ActivateComponent(Component* c) {
    // While a scene is built, objects activated by the builder still wait for the whole scene.
    if (m_BuildDepth > 0 && !c->m_Awoken) {
        // The component may already have been listed when it was attached. A second entry is
        // avoided, and its place in the waking order stays that of the first.
        if (std::find(m_DeferredAwake.begin(), m_DeferredAwake.end(), c) == m_DeferredAwake.end())
            m_DeferredAwake.push_back(c);
        return;
    }
    if (!c->m_Awoken) {
        // Set before the call, so an activation caused by `Awake` itself does not run it again; an
        // `Awake` that throws is not repeated either.
        c->m_Awoken = true;
        Guarded("Awake", c->name(), [&] { c->Awake(); });
        // `Awake` may have destroyed the component or deactivated its object, and then `OnEnable`
        // must not follow.
        if (c->IsMarkedForDestroy() || !c->gameObject().IsActiveInHierarchy()) return;
    }
    if (c->m_Enabled && !c->m_InEnabledState && c->gameObject().IsActiveInHierarchy()) {
        c->m_InEnabledState = true;
        Guarded("OnEnable", c->name(), [&] { c->OnEnable(); });
        // `OnEnable` may have disabled the component again; queuing it or registering it now would
        // undo that.
        if (!c->m_InEnabledState) return;
        if (!c->m_Started) {
            // Enabling, disabling and enabling again before the next `RunStarts` leaves one entry
            // in the queue, not two. A component that has already started skips the queue and goes
            // straight back to the updates.
            if (!c->m_StartPending) {
                c->m_StartPending = true;
                m_PendingStart.emplace_back(c);
            }
        } else {
            RegisterForUpdate(c);
        }
    }
}

void Engine::DeactivateComponent(Component* c) {
    if (c->m_InEnabledState) {
        // Cleared before the hook, so an `OnDisable` that leads back here does not run twice.
        c->m_InEnabledState = false;
        UnregisterFromUpdate(c);
        Guarded("OnDisable", c->name(), [&] { c->OnDisable(); });
    }
    // Disabling just the component leaves its coroutines running; they stop when its object is
    // inactive.
    if (!c->gameObject().IsActiveInHierarchy()) c->StopAllCoroutines();
}

void Engine::RegisterForUpdate(Component* c) {
    if (c->m_UpdateSlot != kNoSlot) return;
    // Appended at the end, so updates run in the order of registration. A component registered
    // during an update pass is still reached by that pass, which reads the list's size again on
    // each turn.
    c->m_UpdateSlot = m_Updatables.size();
    m_Updatables.push_back(c);
}

void Engine::UnregisterFromUpdate(Component* c) {
    if (c->m_UpdateSlot == kNoSlot) return;
    // The slot is emptied, not erased: erasing would shift the later components under a pass that
    // is walking the list, and their stored slots would no longer match.
    m_Updatables[c->m_UpdateSlot] = nullptr;
    c->m_UpdateSlot = kNoSlot;
    m_UpdatablesDirty = true;
}

void Engine::CompactUpdateList() {
    if (!m_UpdatablesDirty) return;
    // Closes the gaps while keeping the order: [A, empty, C] becomes [A, C], and C's slot goes
    // from 2 to 1. `w` never passes `r`, so no entry is overwritten before it has been read.
    std::size_t w = 0;
    for (std::size_t r = 0; r < m_Updatables.size(); ++r) {
        if (Component* c = m_Updatables[r]) {
            c->m_UpdateSlot = w;
            m_Updatables[w++] = c;
        }
    }
    m_Updatables.resize(w);
    m_UpdatablesDirty = false;
}

void Engine::RunStarts() {
    if (m_PendingStart.empty()) return;
    // Taken out first: a component enabled by one of these `Start` hooks goes into the fresh queue
    // and starts in the next frame.
    auto pending = std::move(m_PendingStart);
    m_PendingStart.clear();
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (!c) continue;
        // Cleared before the checks below, so a component that is disabled at the moment can be
        // queued again when it is next enabled.
        c->m_StartPending = false;
        if (!c->m_InEnabledState || c->m_Started) continue;
        c->m_Started = true;
        Guarded("Start", c->name(), [&] { c->Start(); });
        // `Start` may have disabled its own component. If not, it joins the list now and gets its
        // first `Update` in this same frame.
        if (c->m_InEnabledState) RegisterForUpdate(c);
    }
}

void Engine::RunUpdates(bool late) {
    for (std::size_t i = 0; i < m_Updatables.size(); ++i) {
        Component* c = m_Updatables[i];
        if (!c) continue;
        // Caught here and not through `Guarded`, which would need the component's name for each
        // call; this way it is looked up only after a failure.
        try {
            if (late)
                c->LateUpdate();
            else
                c->Update();
        } catch (const std::exception& e) {
            Log::Error("{0} of '{1}' failed: {2}", late ? "LateUpdate" : "Update", c->name(), e.what());
        } catch (...) {
            Log::Error("{0} of '{1}' failed with an unknown exception", late ? "LateUpdate" : "Update",
                       c->name());
        }
    }
}

// ---- tasks and delayed calls ----------------------------------------------------------------

TaskHandle Engine::StartTask(Component* host, Task task) {
    // An empty task, or a host that cannot run it, gives back an empty handle.
    if (!task.IsValid()) return {};
    if (!host || host->IsMarkedForDestroy() || !host->gameObject().IsActiveInHierarchy()) {
        Log::Warning("A task could not be started because '{0}' is inactive.", host ? host->name() : "?");
        return {};
    }
    auto entry = std::make_shared<TaskEntry>();
    entry->host = host;
    entry->hostAlive = host->AliveFlag();
    // From here the entry owns the coroutine's frame, and `DestroyFrames` ends it. `leaf` is the
    // coroutine that gets resumed, at first the root itself.
    entry->root = task.Release();
    entry->root.promise().entry = entry.get();
    entry->leaf = entry->root;
    // Clears out entries that no longer exist once there are more than 16, so a component that
    // keeps starting short tasks does not collect dead references for as long as it lives.
    if (host->m_Tasks.size() > 16) std::erase_if(host->m_Tasks, [](const auto& w) { return w.expired(); });
    host->m_Tasks.push_back(entry);
    m_Tasks.push_back(entry);
    // Both lists hold the entry before the body first runs, so a body that stops all coroutines of
    // its host also finds itself there.
    ResumeEntry(entry);
    return TaskHandle(entry);
}

void Engine::ResumeEntry(const std::shared_ptr<TaskEntry>& entry) {
    // Bound before resuming because `entry` may refer to an element of `m_Tasks`, which can
    // reallocate when the body starts another task. The entry itself stays put.
    TaskEntry& e = *entry;
    // Tells a stop coming from inside the body that the frames are in use; they are destroyed
    // below, after `resume` has returned.
    e.running = true;
    e.wait = WaitKind::None;
    e.leaf.resume();
    e.running = false;
    if (e.finished) {
        // An exception that left the task was kept in its promise; it surfaces here as a log line
        // and goes no further.
        if (e.root && e.root.promise().exception) {
            try {
                std::rethrow_exception(e.root.promise().exception);
            } catch (const JobCancelled&) {
                // Its job was cancelled and it did not catch that: it just ends.
            } catch (const std::exception& ex) {
                Log::Error("A task of '{0}' failed: {1}", *e.hostAlive ? e.host->name() : "?", ex.what());
            } catch (...) {
                Log::Error("A task failed with an unknown exception");
            }
        }
        e.DestroyFrames();
    } else if (e.stopped) {
        e.DestroyFrames();
    }
}

void Engine::DeliverJobs() {
    // Works on what has completed so far; a job that completes during the callbacks is left for
    // the next frame.
    auto completed = m_Jobs.TakeCompleted();
    for (auto& state : completed) {
        // An owner that is gone gets nothing; a task still waiting on its job unwinds as if the
        // job had been cancelled.
        if (state->IsOrphaned()) state->cancelled.store(true, std::memory_order_relaxed);
        // Cancelling skips the callback but not the waiters below, which still have to be resumed
        // so that they can unwind.
        if (!state->cancelled.load(std::memory_order_relaxed)) {
            state->delivered = true;
            Guarded("Job callback", "engine", [&] { state->Deliver(); });
        }
        // Checked for each waiter at the last moment, as the callback above or an earlier waiter
        // may have stopped it or destroyed its host.
        for (auto& weak : state->waiters)
            if (auto waiter = weak.lock(); waiter && waiter->wait == WaitKind::Job && !waiter->finished &&
                                           !waiter->stopped && *waiter->hostAlive)
                ResumeEntry(waiter);
        state->Release();
    }
}

void Engine::ResumeTasks(bool endOfFrame) {
    const auto frame = m_Time.frameCount;
    // Tasks started during the loop land at the end of the list and are visited too; the frame
    // test below keeps a wait begun in this frame from ending in it.
    for (std::size_t i = 0; i < m_Tasks.size(); ++i) {
        TaskEntry* e = m_Tasks[i].get();
        if (e->finished || e->stopped) continue;
        // The host is gone, so `e->host` must not be used any more; the flag is shared and can
        // still be read.
        if (!*e->hostAlive) {
            e->stopped = true;
            e->DestroyFrames();
            continue;
        }
        bool ready = false;
        if (e->wait == WaitKind::EndOfFrame) {
            // A wait begun during the updates of frame 5 ends at the close of frame 5. One begun
            // in the closing pass of frame 5 ends in that of frame 6, so a loop of such waits runs
            // once per frame.
            ready = endOfFrame && !(e->waitFrame == frame && e->waitedAtEndOfFrame);
        } else if (!endOfFrame && frame > e->waitFrame) {
            switch (e->wait) {
            case WaitKind::NextFrame:
                ready = true;
                break;
            // Follows the game's `time`, while `RealSeconds` follows `unscaledTime`. Because of
            // the frame test above, even a wait of 0 seconds lasts until the next frame.
            case WaitKind::Seconds:
                ready = m_Time.time >= e->resumeAt;
                break;
            case WaitKind::RealSeconds:
                ready = m_Time.unscaledTime >= e->resumeAt;
                break;
            case WaitKind::Until:
            case WaitKind::While: {
                // Stays false when the condition throws: `Until` then goes on waiting and `While`
                // ends.
                bool value = false;
                // The condition may stop its own task (or deactivate its host): its frames
                // must outlive the call.
                e->running = true;
                Guarded("Task condition", e->host->name(), [&] { value = e->predicate(); });
                e->running = false;
                if (e->stopped) {
                    e->DestroyFrames();
                    break;
                }
                ready = (e->wait == WaitKind::Until) ? value : !value;
                break;
            }
            // Job waits fall through here; `DeliverJobs` resumes them.
            default:
                break;
            }
        }
        if (ready) ResumeEntry(m_Tasks[i]);
    }
}

InvokeHandle Engine::ScheduleInvoke(Component* host, std::function<void()> call, float seconds) {
    auto entry = std::make_shared<InvokeEntry>();
    entry->host = host;
    entry->hostAlive = host->AliveFlag();
    entry->call = std::move(call);
    entry->dueTime = m_Time.time + seconds;
    // Keeps a delay of 0 from running in the frame that asked for it; the earliest is the next
    // one.
    entry->createdFrame = m_Time.frameCount;
    if (host->m_Invokes.size() > 16)
        std::erase_if(host->m_Invokes, [](const auto& w) { return w.expired(); });
    host->m_Invokes.push_back(entry);
    m_Invokes.push_back(entry);
    return InvokeHandle(entry);
}

void Engine::RunInvokes() {
    for (std::size_t i = 0; i < m_Invokes.size(); ++i) {
        // A copy of the pointer, since the call may schedule others and reallocate the list. Calls
        // due in the same frame run in the order they were scheduled, not by due time: one set for
        // 0.02 s before another for 0.01 s goes first if a 0.1 s frame covers both.
        auto entry = m_Invokes[i];
        if (entry->done || entry->cancelled) continue;
        if (!*entry->hostAlive) {
            entry->done = true;
            continue;
        }
        if (m_Time.frameCount > entry->createdFrame && m_Time.time >= entry->dueTime) {
            entry->done = true;
            Guarded("Delayed call", entry->host->name(), entry->call);
        }
    }
}

// Ended tasks stay in the list until the frame closes, so they are left out of the count.
std::size_t Engine::RunningTaskCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_Tasks.begin(), m_Tasks.end(), [](auto& e) { return !e->finished && !e->stopped; }));
}

// ---- destruction --------------------------------------------------------------------------

void Engine::Destroy(Object* object) {
    MainThread::Require("Destroy");
    // Null, an object already waiting and one already torn down are ignored, so destroying twice
    // does no harm.
    if (!object || object->m_MarkedForDestroy || !*object->AliveFlag()) return;
    object->m_MarkedForDestroy = true;
    m_PendingDestroy.emplace_back(object);
}

void Engine::ProcessDestroys() {
    // Goes on until the queue stays empty, as an `OnDestroy` may destroy further objects; those go
    // in this frame too.
    while (!m_PendingDestroy.empty()) {
        auto batch = std::move(m_PendingDestroy);
        m_PendingDestroy.clear();
        for (auto& ref : batch) {
            Object* o = ref.Get();
            // Gone already, for example freed together with its parent earlier in this batch.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
}

void Engine::TearDownComponent(Component* c) {
    if (!*c->AliveFlag()) return;
    if (c->m_InEnabledState) {
        c->m_InEnabledState = false;
        UnregisterFromUpdate(c);
        Guarded("OnDisable", c->name(), [&] { c->OnDisable(); });
    }
    c->StopAllCoroutines();
    c->CancelInvoke();
    // A component that never woke gets no `OnDestroy`, so the hook can count on `Awake` having
    // been called.
    if (c->m_Awoken) Guarded("OnDestroy", c->name(), [&] { c->OnDestroy(); });
    // Again, because a hook may have enabled the component anew, and a slot left behind would
    // point at freed memory.
    UnregisterFromUpdate(c);
    c->MarkDestroyed();
}

// Runs the hooks from the bottom up, children before the object's own components, and marks what
// it passes as destroyed. It frees nothing: that is left to the caller, which takes the object out
// of its parent or scene.
void Engine::TearDown(GameObject* object) {
    if (!*object->AliveFlag()) return;
    object->m_MarkedForDestroy = true;
    // Hooks may add children or components to what is being torn down: go round until
    // nothing under this object is left alive, so nothing is freed without its hooks.
    for (bool again = true; again;) {
        again = false;
        // A copy, because hooks may add to or remove from the child list while it is being walked.
        std::vector<GameObject*> kids;
        for (auto& ch : object->m_Children)
            kids.push_back(ch.get());
        for (GameObject* ch : kids) {
            // A hook of a sibling may have moved this child under another parent, where it lives
            // on.
            if (ch->m_Parent != object || !*ch->AliveFlag()) continue;
            TearDown(ch);
            again = true;
        }
        std::vector<Component*> comps;
        for (auto& c : object->m_Components)
            comps.push_back(c.get());
        for (Component* c : comps) {
            if (!*c->AliveFlag()) continue;
            TearDownComponent(c);
            again = true;
        }
    }
    object->MarkDestroyed();
}

void Engine::TearDownScene(Scene& scene) {
    // Objects made by hooks during the teardown land in this scene too; they go the same way.
    for (bool again = true; again;) {
        again = false;
        std::vector<GameObject*> roots;
        for (auto& r : scene.roots())
            roots.push_back(r.get());
        for (GameObject* r : roots) {
            // A hook may have moved this root to another scene, which then owns it.
            if (!*r->AliveFlag() || r->m_Scene != &scene) continue;
            TearDown(r);
            again = true;
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    TearDownComponent(c);
    auto& list = c->gameObject().m_Components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Held until the list has been tidied, so the destructor does not run in the middle of the
        // change.
        auto owned = std::move(*it);
        list.erase(it);
    }
}

void Engine::DestroyNow(GameObject* object) {
    TearDown(object);
    std::unique_ptr<GameObject> owned;
    // A child is owned by its parent's list and a root by its scene. Either way `owned` frees the
    // object at the end of the function, when it is no longer in any list.
    if (GameObject* parent = object->m_Parent) {
        auto& list = parent->m_Children;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == object; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
    } else if (Scene* scene = object->m_Scene) {
        owned = scene->TakeRoot(object);
    }
}

// ---- scenes -------------------------------------------------------------------------------

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Only roots can change scene, so the whole tree that holds the object moves with it.
    GameObject* root = object;
    while (root->m_Parent)
        root = root->m_Parent;
    Scene* from = root->m_Scene;
    if (!from || from == m_PersistentScene.get()) return;
    if (auto owned = from->TakeRoot(root)) m_PersistentScene->AddRoot(std::move(owned));
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(const std::string& name) {
    // Nothing is loaded yet: the next `Step` fills in this shared operation, which the caller can
    // watch through `isDone`.
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    m_PendingLoads.push_back(op);
    return op;
}

bool Engine::LoadScene(const std::string& name) {
    const auto* builder = m_Registry.Find(name);
    if (!builder) {
        Log::Error("Scene '{0}' couldn't be loaded because it is not registered.", name);
        return false;
    }
    // A copy, since the builder may register scenes while it runs and so disturb the stored one.
    auto copy = *builder;
    BuildScene(name, copy);
    return true;
}

void Engine::CompleteSceneLoads() {
    if (m_PendingLoads.empty()) return;
    // Loads requested while these run wait for the next frame. Several at once are built in turn,
    // each replacing the one before, so the last that succeeds stays active.
    auto loads = std::move(m_PendingLoads);
    m_PendingLoads.clear();
    for (auto& op : loads) {
        op->succeeded = LoadScene(op->sceneName);
        // Set for a failed load as well; `succeeded` tells the two apart.
        op->isDone = true;
    }
}

void Engine::BuildScene(const std::string& name, const SceneRegistry::Builder& builder) {
    // The old scene is still the active one here, so objects its hooks create land in it and are
    // torn down with it.
    TearDownScene(*m_ActiveScene);
    m_ActiveScene = std::make_unique<Scene>(name);

    m_SceneUnderConstruction = m_ActiveScene.get();
    ++m_BuildDepth;
    // If the builder throws, what it made until then stays and is woken below.
    Guarded("Building scene", name, [&] { builder(*m_ActiveScene); });
    --m_BuildDepth;
    m_SceneUnderConstruction = nullptr;

    // As if the scene had been loaded from storage: every object exists before any Awake.
    auto deferred = std::move(m_DeferredAwake);
    m_DeferredAwake.clear();
    // References and not bare pointers, because an `Awake` in the loop below may destroy
    // components that come later.
    std::vector<Ref<Component>> refs(deferred.begin(), deferred.end());
    for (auto& ref : refs)
        if (Component* c = ref.Get(); c && !c->IsMarkedForDestroy() && c->gameObject().IsActiveInHierarchy())
            ActivateComponent(c);
    Log::Info("Scene '{0}' loaded.", name);
}

// Visits the active scene, then the persistent one, depth first with an object's components before
// its children, until `visit` returns true. Disabled components are visited too.
void Engine::ForEachActiveComponent(const std::function<bool(Component*)>& visit) const {
    std::function<bool(const GameObject*)> walk = [&](const GameObject* g) {
        // An inactive object hides everything below it.
        if (!g->IsActiveSelf() || g->IsMarkedForDestroy()) return false;
        for (auto& c : g->components())
            if (!c->IsMarkedForDestroy() && visit(c.get())) return true;
        for (auto& ch : g->children())
            if (walk(ch.get())) return true;
        return false;
    };
    for (const Scene* s : {m_ActiveScene.get(), m_PersistentScene.get()})
        for (auto& r : s->roots())
            if (walk(r.get())) return;
}

// ---- hooks --------------------------------------------------------------------------------

int Engine::AddPump(std::function<void()> pump) {
    // Pumps and render steps draw their ids from one counter, so an id given to one kind never
    // matches a hook of the other.
    m_Pumps.push_back({m_NextHookId, std::move(pump)});
    return m_NextHookId++;
}

int Engine::AddRenderStep(std::function<void()> step) {
    m_RenderSteps.push_back({m_NextHookId, std::move(step)});
    return m_NextHookId++;
}

void Engine::RemovePump(int id) {
    // An unknown id removes nothing.
    std::erase_if(m_Pumps, [&](const Hook& h) { return h.id == id; });
}

void Engine::RemoveRenderStep(int id) {
    std::erase_if(m_RenderSteps, [&](const Hook& h) { return h.id == id; });
}

} // namespace Engine
