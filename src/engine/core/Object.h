#pragma once

#include <memory>

namespace Engine {

// Base of everything that lives in a scene and can be destroyed. The shared alive flag lets
// `Ref<T>` notice destruction without owning the target.
class Object {
public:
    Object() = default;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Marked by `Destroy`, still present until the end of the frame.
    bool IsMarkedForDestroy() const { return m_MarkedForDestroy; }
    const std::shared_ptr<bool>& AliveFlag() const { return m_Alive; }

protected:
    friend class Engine;
    friend class GameObject;
    void MarkDestroyed() { *m_Alive = false; }

private:
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    bool m_MarkedForDestroy = false;
};

// Destruction takes effect at the end of the current frame.
void Destroy(Object* object);

} // namespace Engine
