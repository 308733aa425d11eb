/*
 * Owns the root objects in insertion order and keeps each one's scene pointer in step as ownership
 * moves in and out.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace Engine {

Scene::~Scene() = default;

GameObject* Scene::FindRoot(const std::string& name) const {
    // The first match wins. Objects awaiting destruction are passed over, so a replacement with
    // the same name is found.
    for (auto& r : m_Roots)
        if (r->name() == name && !r->IsMarkedForDestroy()) return r.get();
    return nullptr;
}

void Scene::AddRoot(std::unique_ptr<GameObject> object) {
    object->m_Scene = this;
    object->m_Parent = nullptr;
    m_Roots.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* object) {
    auto it = std::find_if(m_Roots.begin(), m_Roots.end(), [&](auto& p) { return p.get() == object; });
    // An object that is not a root here, such as a child, gives null and changes nothing.
    if (it == m_Roots.end()) return nullptr;
    auto owned = std::move(*it);
    m_Roots.erase(it);
    owned->m_Scene = nullptr;
    return owned;
}

} // namespace Engine
