#pragma once

#include "engine/core/Jobs.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TaskHandle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Engine;
class GameObject;
class Services;
class Transform;
class Task;
struct TaskEntry;
struct InvokeEntry;

// Handle of a delayed call; cancelling an already-run call does nothing.
class InvokeHandle {
public:
    InvokeHandle() = default;
    explicit InvokeHandle(std::weak_ptr<InvokeEntry> e) : m_Entry(std::move(e)) {}
    void Cancel();
    bool IsPending() const;

private:
    std::weak_ptr<InvokeEntry> m_Entry;
};

// Behaviour attached to a `GameObject`. Every hook is optional; the engine calls them in the
// documented order (see `Engine`).
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_GameObject; }
    // The engine this component lives in, and its device services and jobs.
    Engine& engine() const;
    Services& services() const;
    Jobs& jobs() const;
    Transform& transform() const;
    const std::string& name() const;

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;

    template <typename T> T* GetComponent() const;

    // Runs the task at once up to its first wait; it then advances with the frame loop until
    // it returns, is stopped, or this component is destroyed or its object deactivated.
    TaskHandle StartCoroutine(Task task);
    void StopCoroutine(TaskHandle& handle) { handle.Stop(); }
    void StopAllCoroutines();

    // Background work owned by this component: once it is destroyed, nothing is delivered.
    template <typename F> auto RunJob(F&& work) { return jobs().Run(*this, std::forward<F>(work)); }

    InvokeHandle Invoke(std::function<void()> call, float seconds);
    void CancelInvoke();

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Engine;

    GameObject* m_GameObject = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_InEnabledState = false; // OnEnable ran and OnDisable has not
    bool m_StartPending = false;
    std::size_t m_UpdateSlot = static_cast<std::size_t>(-1);
    std::vector<std::weak_ptr<TaskEntry>> m_Tasks;
    std::vector<std::weak_ptr<InvokeEntry>> m_Invokes;
};

} // namespace Engine

#include "engine/core/GameObject.h"

namespace Engine {
template <typename T> T* Component::GetComponent() const {
    return m_GameObject->GetComponent<T>();
}
} // namespace Engine
