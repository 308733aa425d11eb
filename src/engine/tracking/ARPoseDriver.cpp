/*
 * Copies the session's camera pose into this object's local transform on enabling and at each
 * planesChanged event. Until the session has a pose the transform is left alone, and Update
 * subscribes afresh when the session is swapped.
 */
#include "engine/tracking/ARPoseDriver.h"

#include "engine/core/Transform.h"

namespace Engine {

void ARPoseDriver::Update() {
    if (session != m_Subscribed) {
        OnDisable();
        OnEnable();
    }
}

void ARPoseDriver::OnEnable() {
    if (!session) return;
    m_Subscribed = session;
    m_Subscription =
        session->planesChanged.Listen([this](const ARSession::PlanesChangedEventArgs&) { Apply(); });
    Apply();
}

void ARPoseDriver::OnDisable() {
    m_Subscription.Reset();
    m_Subscribed = nullptr;
}

void ARPoseDriver::Apply() {
    if (!session || !session->HasCameraPose()) return;
    transform().localPosition = session->cameraPosition();
    transform().localRotation = session->cameraRotation();
}

} // namespace Engine
