#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Engine {

class Scene;

// Maps a scene name to the code that builds it (there is no editor: a scene is code).
class SceneRegistry {
public:
    using Builder = std::function<void(Scene&)>;

    void Register(const std::string& name, Builder builder);
    bool Has(const std::string& name) const;
    const Builder* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Builder> m_Builders;
};

} // namespace Engine
