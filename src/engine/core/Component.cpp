/*
 * Gives a component its shortcuts to the engine through its `GameObject` and passes enabling,
 * coroutines and delayed calls on to the engine. Changing the enabled state, starting a task and
 * scheduling a call require the main thread. The engine owns the running entries, while the
 * component keeps only weak references to them.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"

namespace Engine {

Component::~Component() {
    // Freed without the engine's teardown (an owner dropped by hand): never leave a dangling
    // entry in the update list.
    if (m_UpdateSlot != static_cast<std::size_t>(-1) && Engine::Instance())
        Engine::Instance()->UnregisterFromUpdate(this);
}

Engine& Component::engine() const {
    return m_GameObject->engine();
}

Services& Component::services() const {
    return engine().services();
}

Jobs& Component::jobs() const {
    return engine().jobs();
}

Transform& Component::transform() const {
    return m_GameObject->transform();
}

const std::string& Component::name() const {
    return m_GameObject->name();
}

bool Component::IsActiveAndEnabled() const {
    return m_Enabled && m_GameObject->IsActiveInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (m_Enabled == value) return;
    MainThread::Require("Component::SetEnabled");
    m_Enabled = value;
    Engine* engine = Engine::Instance();
    // While the object is inactive or about to go, only the flag changes; `ActivateComponent`
    // reads it when the object becomes active.
    if (!engine || !m_GameObject->IsActiveInHierarchy() || IsMarkedForDestroy()) return;
    if (value)
        engine->ActivateComponent(this);
    else
        engine->DeactivateComponent(this);
}

TaskHandle Component::StartCoroutine(Task task) {
    MainThread::Require("StartCoroutine");
    return engine().StartTask(this, std::move(task));
}

void Component::StopAllCoroutines() {
    // Moved out first, so changes to `m_Tasks` during the stops do not disturb the loop.
    auto tasks = std::move(m_Tasks);
    m_Tasks.clear();
    for (auto& w : tasks)
        TaskHandle(w).Stop();
}

InvokeHandle Component::Invoke(std::function<void()> call, float seconds) {
    MainThread::Require("Invoke");
    return engine().ScheduleInvoke(this, std::move(call), seconds);
}

void Component::CancelInvoke() {
    // Marking is enough: `RunInvokes` skips cancelled entries and `Step` removes them.
    for (auto& w : m_Invokes)
        if (auto e = w.lock()) e->cancelled = true;
    m_Invokes.clear();
}

void InvokeHandle::Cancel() {
    if (auto e = m_Entry.lock()) e->cancelled = true;
}

bool InvokeHandle::IsPending() const {
    auto e = m_Entry.lock();
    return e && !e->cancelled && !e->done;
}

} // namespace Engine
