#pragma once

#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

// Position, rotation and scale of an object relative to its parent. Ownership of the
// hierarchy lives in `GameObject`; this is the spatial view of it.
class Transform {
public:
    explicit Transform(GameObject& owner) : m_GameObject(owner) {}

    GameObject& gameObject() const { return m_GameObject; }
    Transform* parent() const;
    std::size_t childCount() const;
    Transform* GetChild(std::size_t index) const;
    Transform* Find(const std::string& name) const; // a direct child by name
    // Keeps the world pose when `worldPositionStays` (the usual re-parenting).
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    Vector3 localPosition{};
    Quaternion localRotation{};
    Vector3 localScale{1, 1, 1};

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;

    // Own space to world space, parents included (what the renderer draws a mesh with).
    Matrix4x4 localToWorldMatrix() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }

private:
    GameObject& m_GameObject;
};

} // namespace Engine
