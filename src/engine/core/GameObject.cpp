/*
 * Builds and maintains the object tree: parents own their children and components, while the link
 * back up is a plain pointer. `Create` hands a new object to its parent or, without one, to a
 * scene as a root; `Attach` adds a component and then tells the engine. Whether an object is
 * active is worked out from its own flag and its ancestors' flags, so `SetActive` walks the
 * subtree to pass the change to the components it affects.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"

#include <sstream>
#include <stdexcept>

namespace Engine {

GameObject::GameObject(std::string name) : m_Name(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components, so nothing outlives what it belongs to.
    m_Children.clear();
    m_Components.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    Engine* engine = Engine::Instance();
    if (!engine) throw std::logic_error("GameObject::Create without a running engine");
    MainThread::Require("GameObject::Create");
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    // Taken before the move below empties `owned`.
    GameObject* raw = owned.get();
    raw->m_Engine = engine;
    if (parent) {
        owned->m_Parent = parent;
        parent->m_Children.push_back(std::move(owned));
    } else {
        engine->SceneForNewObjects().AddRoot(std::move(owned));
    }
    return raw;
}

// Only the root's scene link is read, whatever the depth of the object.
Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->m_Parent)
        g = g->m_Parent;
    return g->m_Scene;
}

bool GameObject::IsActiveInHierarchy() const {
    for (const GameObject* g = this; g; g = g->m_Parent)
        if (!g->m_ActiveSelf) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (m_ActiveSelf == value) return;
    MainThread::Require("GameObject::SetActive");
    // Under an inactive ancestor only the flag changes; the components hear of it when that
    // ancestor is switched on and the walk reaches this object.
    const bool parentActive = !m_Parent || m_Parent->IsActiveInHierarchy();
    m_ActiveSelf = value;
    if (parentActive) PropagateActivation(value);
}

void GameObject::PropagateActivation(bool nowActive) {
    Engine* engine = Engine::Instance();
    if (!engine) return;
    // Components may add or destroy siblings while hooks run: walk by index over a snapshot.
    std::vector<Component*> comps;
    for (auto& c : m_Components)
        comps.push_back(c.get());
    for (Component* c : comps) {
        // A hook that flipped the object back (or moved it) has already brought it up to date.
        if (IsActiveInHierarchy() != nowActive) return;
        if (c->IsMarkedForDestroy()) continue;
        if (nowActive)
            engine->ActivateComponent(c);
        else
            engine->DeactivateComponent(c);
    }
    std::vector<GameObject*> kids;
    for (auto& ch : m_Children)
        kids.push_back(ch.get());
    for (GameObject* ch : kids) {
        if (IsActiveInHierarchy() != nowActive) return;
        // A child whose own flag is off was inactive before and stays so, hence its whole subtree
        // is skipped.
        if (ch->m_Parent == this && ch->m_ActiveSelf) ch->PropagateActivation(nowActive);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    MainThread::Require("GameObject::AddComponent");
    Component* raw = component.get();
    // Set before the engine is told, so code run from there can reach the object.
    raw->m_GameObject = this;
    m_Components.push_back(std::move(component));
    if (Engine* engine = Engine::Instance()) engine->ComponentAttached(raw);
}

// Empty parts are skipped: "a//b" equals "a/b", and "" returns this object. Inactive children
// match too. The first match at each level is final: with two children "a", "a/b" fails if only
// the second has "b".
GameObject* GameObject::FindChild(const std::string& path) const {
    std::stringstream ss(path);
    std::string part;
    const GameObject* current = this;
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& c : current->m_Children)
            if (c->name() == part && !c->IsMarkedForDestroy()) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<GameObject*>(current);
}

} // namespace Engine
