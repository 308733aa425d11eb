/*
 * A node of the scene tree that owns its child nodes and its components through unique_ptr, so
 * destroying one node takes the subtree below it along. The parent, scene and engine links are
 * plain pointers and own nothing. Components enter through AddComponent, which builds one and
 * hands it to Attach. The typed lookups then search m_Components by dynamic_cast, pass over
 * components marked for destruction, and go down through the children or up through the parents.
 */
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class Component;
class Engine;
class Scene;

class GameObject : public Object {
public:
    // Created in the scene being built, else in the active scene; under `parent` when given.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return m_Name; }
    void SetName(std::string n) { m_Name = std::move(n); }
    Transform& transform() { return m_Transform; }
    const Transform& transform() const { return m_Transform; }
    GameObject* parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_Children; }
    Scene* scene() const;
    // The engine this object lives in.
    Engine& engine() const { return *m_Engine; }

    int layer = 0;
    std::string tag;

    bool IsActiveSelf() const { return m_ActiveSelf; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool value);

    // Constructor arguments are applied before `Awake`, as values set in a scene would be.
    template <typename T, typename... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        // Taken before the move, because c is null once Attach has been given the component. The
        // caller gets a pointer it does not own.
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    // Returns the first live match in m_Components order. A base class as T also matches
    // components derived from it.
    template <typename T> T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsMarkedForDestroy()) return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsMarkedForDestroy()) out.push_back(t);
        return out;
    }
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const {
        // Depth-first, with this object asked before its children. An inactive object is passed
        // over but does not end the walk: each child still makes its own activity test.
        if (includeInactive || IsActiveInHierarchy())
            if (auto* t = GetComponent<T>()) return t;
        for (auto& child : m_Children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        // Here an inactive object cuts off its whole subtree. Matches are appended, so whatever
        // out already holds is kept.
        if (!includeInactive && !IsActiveInHierarchy()) return;
        for (auto* t : GetComponents<T>())
            out.push_back(t);
        for (auto& child : m_Children)
            child->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <typename T> T* GetComponentInParent() const {
        // The search starts at this object itself, not at its parent, and does not look at
        // activity.
        for (const GameObject* g = this; g; g = g->m_Parent)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }

    // A child by a path of names ("Panel/Button"); null when any step is missing.
    GameObject* FindChild(const std::string& path) const;

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> component);
    void PropagateActivation(bool nowActive);

    std::string m_Name;
    Engine* m_Engine = nullptr;
    // Receives a reference to this object while the members declared below are still
    // uninitialized, so Transform's constructor must not read them through it.
    Transform m_Transform{*this};
    GameObject* m_Parent = nullptr;
    Scene* m_Scene = nullptr; // for roots; children ask their root
    bool m_ActiveSelf = true;
    std::vector<std::unique_ptr<GameObject>> m_Children;
    // Members are destroyed in reverse order, so components still held after the destructor body
    // go before the children and the transform.
    std::vector<std::unique_ptr<Component>> m_Components;
};

} // namespace Engine
