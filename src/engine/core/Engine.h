#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameTimes.h"
#include "engine/core/Jobs.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneRegistry.h"
#include "engine/core/Services.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

class Component;
class GameObject;
class Object;
class Scene;

struct InvokeEntry {
    Component* host = nullptr;
    std::shared_ptr<bool> hostAlive;
    std::function<void()> call;
    double dueTime = 0;
    std::uint64_t createdFrame = 0;
    bool cancelled = false;
    bool done = false;
};

// Result of an asynchronous scene load.
struct SceneLoadOperation {
    std::string sceneName;
    bool isDone = false;
    bool succeeded = false;
};

// The world: scenes, the frame loop, tasks, delayed calls, the message bus, background jobs and
// the device services. One frame, in this order: time; device pumps (and scene loads asked for
// earlier); outcomes of finished jobs (callbacks run, waiting tasks resume); Start; Update;
// tasks waiting for a frame, seconds or a condition, then due delayed calls; LateUpdate; layout
// and render steps; tasks waiting for the end of the frame; deferred destruction.
//
// One engine at a time: `Instance()` is how the old static entry points (`MessageBus::Instance`
// and the like) reach it. New code reaches its engine through its component (`engine()`,
// `services()`).
//
// Everything else belongs to the running engine (its state, services and one-instance record).
// What stays process-wide, and why:
// - this engine pointer and the main thread's id (`MainThread`): how the rest finds the engine;
// - the log sink and its listeners (`Log`): a line may be written before an engine exists or
//   after it ended, and from any thread;
// - `AppIdentity` and `Paths`: set once by the app before any engine starts, since they name the
//   files an engine opens;
// - the font files once opened (`FontLibrary`): read-only faces every engine may share;
// - the device back ends' system roots (`Battery`, `NetworkReachability`), which tests point at
//   a folder of their own, and the portal's request counter, which only has to be unique;
// - memos of facts about types (the canvas's draw and layout kinds), which cannot differ between
//   engines;
// - the back-end modules once loaded (`BackEndModule`): never unloaded, since what they made may
//   outlive the engine that asked, and libraries' own once-only set-ups (libcurl, FFmpeg's log);
// - the Hamming kernel picked for this CPU (`HammingSearch`), and the recogniser's per-thread
//   scratch buffers, which hold nothing from one call to the next.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Instance() { return s_Instance; }
    // The running engine; throws `std::logic_error` naming `user` when there is none.
    static Engine& RunningEngine(std::string_view user);

    // Headless driving: tests choose the step.
    void Step(float dt = 1.0f / 60.0f);
    void RunFor(double seconds, float dt = 1.0f / 60.0f);
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames, float dt = 1.0f / 60.0f);
    // The app's loop on the `Clock` service: each frame steps by the time elapsed since the last
    // (capped at 0.1 s), paced to `framesPerSecond`; after a stall it goes on at that pace rather
    // than catching up with a burst of frames. Ends on `Quit()`, or after `realSeconds` on the
    // clock when positive.
    void Run(double realSeconds = 0, int framesPerSecond = 60);
    void Quit() { m_QuitRequested = true; }
    bool IsQuitRequested() const { return m_QuitRequested; }

    // This engine's frame timing; `Time::deltaTime()` and the like read the running engine's.
    const FrameTimes& frameTimes() const { return m_Time; }
    FrameTimes& frameTimes() { return m_Time; }
    MessageBus& messages() { return m_Messages; }
    Services& services() { return m_Services; }
    // The app-wide state of this engine (the run's store, the dictionary, the pop-up queue): one
    // object per type, made on first use, destroyed when the engine ends, after its scenes and
    // before its services.
    Services& state() { return m_State; }
    // How the app's static names reach the running engine's state, e.g. `SavedData::Shops()`.
    // Without a running engine it throws, naming `user`.
    template <typename T> static T& RunningState(std::string_view user) {
        return RunningEngine(user).m_State.GetOrMake<T>();
    }
    // The same for state that simply is not there without an engine (a cache, a registry): null.
    template <typename T> static T* RunningStateOrNull() {
        return s_Instance ? &s_Instance->m_State.GetOrMake<T>() : nullptr;
    }
    Jobs& jobs() { return m_Jobs; }
    SceneRegistry& scenes() { return m_Registry; }
    Scene& activeScene() { return *m_ActiveScene; }
    Scene& persistentScene() { return *m_PersistentScene; }

    // Builds a scene in place of the current one at once: for start-up and tests, never from
    // inside a frame (it frees the objects whose code would be running).
    bool LoadScene(const std::string& name);
    // Completes on a later frame: destroys the old scene's objects that do not survive, then
    // builds the new one. An unknown name completes with an error log and changes nothing.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);

    void DontDestroyOnLoad(GameObject* object);
    void Destroy(Object* object);

    template <typename T> T* FindObjectOfType() const {
        T* found = nullptr;
        ForEachActiveComponent([&](Component* c) {
            if (auto* t = dynamic_cast<T*>(c)) {
                found = t;
                return true;
            }
            return false;
        });
        return found;
    }
    template <typename T> std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        ForEachActiveComponent([&](Component* c) {
            if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
            return false;
        });
        return found;
    }

    // Device services hook in here (step 2) and the renderer in step 7.
    int AddPump(std::function<void()> pump);
    int AddRenderStep(std::function<void()> step);
    void RemovePump(int id);
    void RemoveRenderStep(int id);

    // Used by `GameObject::Create`: the scene under construction, else the active one.
    Scene& SceneForNewObjects();

    std::size_t RunningTaskCount() const;
    bool IsInEndOfFrame() const { return m_InEndOfFrame; }

private:
    friend class Component;
    friend class GameObject;
    friend struct TaskEntry;
    friend bool detail::ClaimSingleInstance(const std::type_info&, Component*, std::string_view);
    friend void detail::ReleaseSingleInstance(const std::type_info&, Component*);
    friend Component* detail::CurrentSingleInstance(const std::type_info&);
    friend void detail::RecordSingleInstance(const std::type_info&, Component*);
    friend Component* detail::CurrentOrFoundSingleInstance(const std::type_info&, Component* (*)());

    struct Hook {
        int id;
        std::function<void()> fn;
    };

    void ForEachActiveComponent(const std::function<bool(Component*)>& visit) const;

    // Lifecycle plumbing called by GameObject/Component.
    void ComponentAttached(Component* c);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void RegisterForUpdate(Component* c);
    void UnregisterFromUpdate(Component* c);
    TaskHandle StartTask(Component* host, Task task);
    InvokeHandle ScheduleInvoke(Component* host, std::function<void()> call, float seconds);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* c);
    void TearDown(GameObject* object); // OnDisable/OnDestroy for a subtree
    void TearDownComponent(Component* c);
    void TearDownScene(Scene& scene);

    void CompleteSceneLoads();
    void BuildScene(const std::string& name, const SceneRegistry::Builder& builder);
    void RunStarts();
    void RunUpdates(bool late);
    void ResumeTasks(bool endOfFrame);
    void RunInvokes();
    void ProcessDestroys();
    void CompactUpdateList();
    void ResumeEntry(const std::shared_ptr<TaskEntry>& entry);

    void DeliverJobs();

    static inline Engine* s_Instance = nullptr;

    // First member, so it is the last to go: everything below may use a service while it dies.
    Services m_Services;
    Jobs m_Jobs{m_Services};
    Services m_State;
    FrameTimes m_Time;
    MessageBus m_Messages;
    SceneRegistry m_Registry;
    std::unique_ptr<Scene> m_ActiveScene;
    std::unique_ptr<Scene> m_PersistentScene;
    Scene* m_SceneUnderConstruction = nullptr;
    std::vector<Component*> m_DeferredAwake; // components created while a scene is built
    int m_BuildDepth = 0;

    std::vector<Component*> m_Updatables;
    bool m_UpdatablesDirty = false;
    std::vector<Ref<Component>> m_PendingStart;
    std::vector<std::shared_ptr<TaskEntry>> m_Tasks;
    std::vector<std::shared_ptr<InvokeEntry>> m_Invokes;
    std::vector<Ref<Object>> m_PendingDestroy;
    std::vector<std::shared_ptr<SceneLoadOperation>> m_PendingLoads;

    std::map<std::type_index, Ref<Component>> m_SingleInstances;
    std::vector<Hook> m_Pumps;
    std::vector<Hook> m_RenderSteps;
    int m_NextHookId = 1;
    bool m_QuitRequested = false;
    bool m_InEndOfFrame = false;
};

// Shortcuts to the running engine.
inline void DontDestroyOnLoad(GameObject* object) {
    Engine::Instance()->DontDestroyOnLoad(object);
}
template <typename T> T* FindObjectOfType() {
    return Engine::Instance()->FindObjectOfType<T>();
}

} // namespace Engine
