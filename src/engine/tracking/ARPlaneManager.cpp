/*
 * Mirrors the session's surfaces as plane objects keyed by trackable id. Changes arrive through a
 * subscription and end in Apply; OnEnable builds a change set from the session's current planes,
 * so catching up takes the same path. Update subscribes afresh when the session has been swapped.
 */
#include "engine/tracking/ARPlaneManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Engine {

std::vector<ARPlane*> ARPlaneManager::trackables() const {
    std::vector<ARPlane*> out;
    // Empty refs are skipped, so the result can be shorter than the map.
    for (const auto& [id, plane] : m_Planes)
        if (plane) out.push_back(plane.Get());
    return out;
}

void ARPlaneManager::Update() {
    if (session != m_Subscribed) {
        OnDisable();
        OnEnable();
    }
}

void ARPlaneManager::OnEnable() {
    if (!session) return;
    m_Subscribed = session;
    m_Subscription =
        session->planesChanged.Listen([this](const ARSession::PlanesChangedEventArgs& c) { Apply(c); });
    // Surfaces found while this was off.
    ARSession::PlanesChangedEventArgs current;
    for (const auto& [id, plane] : session->planes())
        current.updated.push_back(plane);
    // Planes that the session no longer has, or that came from an earlier session, become
    // removals; Apply reads only their id.
    for (auto& [id, plane] : m_Planes)
        if (plane && !session->planes().count(id)) {
            ARSession::Plane gone;
            gone.trackableId = id;
            current.removed.push_back(gone);
        }
    Apply(current);
}

void ARPlaneManager::OnDisable() {
    m_Subscription.Reset();
    m_Subscribed = nullptr;
}

void ARPlaneManager::Place(ARPlane& plane, const ARSession::Plane& data) {
    plane.name = data.name;
    plane.size = data.size;
    plane.trackingState = data.trackingState;
    // The pose is local, so the parent's transform, scale included, carries it into the world.
    plane.transform().localPosition = data.position;
    plane.transform().localRotation = data.rotation;
}

void ARPlaneManager::Apply(const ARSession::PlanesChangedEventArgs& change) {
    bool changed = false;
    for (const auto* list : {&change.added, &change.updated})
        for (const auto& data : *list) {
            // Indexing makes an empty slot for a new id, and a slot whose ref has become empty is
            // filled again the same way.
            auto& slot = m_Planes[data.trackableId];
            if (!slot) {
                auto* object = GameObject::Create("Plane " + data.name, &gameObject());
                slot = object->AddComponent<ARPlane>();
                slot->trackableId = data.trackableId;
            }
            Place(*slot, data);
            changed = true;
        }
    for (const auto& data : change.removed) {
        auto it = m_Planes.find(data.trackableId);
        if (it == m_Planes.end()) continue;
        if (it->second) Destroy(&it->second->gameObject());
        m_Planes.erase(it);
        changed = true;
    }
    // Raised once per batch, after the map is up to date, so a listener calling trackables sees
    // the finished set.
    if (changed) planesChanged.Invoke();
}

} // namespace Engine
