#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

// The root objects of one loaded scene. The engine holds the active scene and the scene of
// objects that survive scene changes.
class Scene {
public:
    explicit Scene(std::string name) : m_Name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_Name; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return m_Roots; }
    GameObject* FindRoot(const std::string& name) const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;

    void AddRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> TakeRoot(GameObject* object);

    std::string m_Name;
    std::vector<std::unique_ptr<GameObject>> m_Roots;
};

} // namespace Engine
