/*
 * Stores scene builders by name and looks them up.
 */
#include "engine/core/SceneRegistry.h"

namespace Engine {

void SceneRegistry::Register(const std::string& name, Builder builder) {
    // Registering a name again replaces its builder.
    m_Builders[name] = std::move(builder);
}

bool SceneRegistry::Has(const std::string& name) const {
    return m_Builders.count(name) != 0;
}

const SceneRegistry::Builder* SceneRegistry::Find(const std::string& name) const {
    auto it = m_Builders.find(name);
    // The pointer leads into the map and stays valid while other names are added, since map nodes
    // do not move.
    return it == m_Builders.end() ? nullptr : &it->second;
}

// The names come out sorted, following the map's order.
std::vector<std::string> SceneRegistry::Names() const {
    std::vector<std::string> names;
    for (auto& [n, b] : m_Builders)
        names.push_back(n);
    return names;
}

} // namespace Engine
