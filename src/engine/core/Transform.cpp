/*
 * Works out world values by walking up the parents on each call, since only local values are
 * stored, and changes the hierarchy by moving owning pointers between lists. An object is owned by
 * its parent's child list or by the scene's root list, so a move takes the pointer out of one
 * before putting it into the other. The world setters convert back to local values through the
 * parent, which SetParent uses to keep the pose.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace Engine {

Transform* Transform::parent() const {
    return m_GameObject.m_Parent ? &m_GameObject.m_Parent->transform() : nullptr;
}

std::size_t Transform::childCount() const {
    return m_GameObject.m_Children.size();
}

Transform* Transform::GetChild(std::size_t index) const {
    return index < m_GameObject.m_Children.size() ? &m_GameObject.m_Children[index]->transform() : nullptr;
}

Transform* Transform::Find(const std::string& name) const {
    // Children are tried in sibling order, so the first of several with the same name wins.
    for (auto& c : m_GameObject.m_Children)
        if (c->name() == name) return &c->transform();
    return nullptr;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition, localRotation, localScale);
    return parent() ? parent()->localToWorldMatrix() * local : local;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale comes first, then rotation, then the offset: without rotation, x = 2 at scale 2 and
    // offset 1 gives 5.
    Vector3 local = localPosition + localRotation * Vector3::Scale(localScale, p);
    return parent() ? parent()->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse, outermost parent first: world x = 5 at offset 1 and scale
    // 2 gives (5 - 1) / 2 = 2.
    Vector3 p = parent() ? parent()->InverseTransformPoint(world) : world;
    Vector3 v = localRotation.Inverse() * (p - localPosition);
    // A scale near zero is replaced by 1e-12 to avoid dividing by zero.
    auto safe = [](float s) { return std::abs(s) < 1e-12f ? 1e-12f : s; };
    return {v.x / safe(localScale.x), v.y / safe(localScale.y), v.z / safe(localScale.z)};
}

Vector3 Transform::position() const {
    // An object's own rotation and scale do not move its origin, so only the parents' transforms
    // apply.
    return parent() ? parent()->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
    localPosition = parent() ? parent()->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    return parent() ? parent()->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
    localRotation = parent() ? parent()->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const {
    // Scales multiply axis by axis with rotations left out, so a turned child of an unevenly
    // scaled parent gets only an approximation.
    return parent() ? Vector3::Scale(parent()->lossyScale(), localScale) : localScale;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    MainThread::Require("Transform::SetParent");
    GameObject& self = m_GameObject;
    if (newParent == parent()) return;
    // The walk starts at newParent itself, so it also refuses making an object its own parent.
    // Such a cycle would leave the objects owning each other, with no root above them.
    for (Transform* t = newParent; t; t = t->parent()) {
        if (t == this) {
            Log::Error("Cannot make '{0}' a child of its own descendant.", self.name());
            return;
        }
    }
    // Activity, pose and scene are read before the detach, while the old parent still counts
    // towards them.
    const bool wasActive = self.IsActiveInHierarchy();
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    Scene* scene = self.scene();

    std::unique_ptr<GameObject> owned;
    if (GameObject* old = self.m_Parent) {
        auto& list = old->m_Children;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &self; });
        owned = std::move(*it);
        list.erase(it);
    } else if (scene) {
        owned = scene->TakeRoot(&self);
    }
    // Nothing was detached, so there is no owning pointer to hand on and the hierarchy stays as it
    // was.
    if (!owned) return;

    if (newParent) {
        owned->m_Parent = &newParent->m_GameObject;
        owned->m_Scene = nullptr;
        newParent->m_GameObject.m_Children.push_back(std::move(owned));
    } else if (scene) {
        scene->AddRoot(std::move(owned));
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // The new parent's scale is divided out: world scale 6 under a parent of scale 2 becomes
        // local scale 3.
        Vector3 ps = parent() ? parent()->lossyScale() : Vector3::One();
        auto safe = [](float s) { return std::abs(s) < 1e-12f ? 1e-12f : s; };
        localScale = {worldScale.x / safe(ps.x), worldScale.y / safe(ps.y), worldScale.z / safe(ps.z)};
    }
    const bool nowActive = self.IsActiveInHierarchy();
    // Activation is passed on only when the move changed it, such as from an active parent to an
    // inactive one.
    if (wasActive != nowActive) self.PropagateActivation(nowActive);
}

int Transform::GetSiblingIndex() const {
    // With neither parent nor scene the object's own child list is searched; it does not hold the
    // object itself, so the result is 0.
    const auto& list = m_GameObject.m_Parent
                           ? m_GameObject.m_Parent->m_Children
                           : (m_GameObject.scene() ? m_GameObject.scene()->m_Roots : m_GameObject.m_Children);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &m_GameObject) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    MainThread::Require("Transform::SetSiblingIndex");
    auto* list = m_GameObject.m_Parent ? &m_GameObject.m_Parent->m_Children
                                       : (m_GameObject.scene() ? &m_GameObject.scene()->m_Roots : nullptr);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &m_GameObject; });
    if (it == list->end()) return;
    auto owned = std::move(*it);
    list->erase(it);
    // The index counts positions after the removal, so size() itself means the end. In A, B, C,
    // moving A to 1 leaves B, C and then gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() {
    // A deliberately huge index, which SetSiblingIndex clamps to the end of the list.
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

} // namespace Engine
