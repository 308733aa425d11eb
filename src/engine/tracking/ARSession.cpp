/*
 * Turns marker poses seen from the camera into a fixed session space in which the camera moves. A
 * successful CheckAvailability leads to Ready, and only then can enabling switch the tracker on.
 * Each tracker event drops lost planes, picks an anchor if there is none, solves the camera pose
 * from the anchor, places the other markers with it and then raises planesChanged. Each step uses
 * what the one before left, so their order matters.
 */
#include "engine/tracking/ARSession.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {

// The marker's axes (x along its width, y up the picture, z into the print) turned so that +y
// comes out of the print: the surface's up.
Quaternion MarkerToSurface() {
    // Local +z goes to the marker's y and local +y to its -z, which leaves x along the width.
    return Quaternion::LookRotation(Vector3{0, 1, 0}, Vector3{0, 0, -1});
}

} // namespace

void ARSession::Awake() {
    if (!tracker) tracker = GetComponent<ImageTracker>();
    // Nothing is searched for until the session is checked and on.
    if (tracker) {
        tracker->SetEnabled(false);
        m_Subscription = tracker->trackedImagesChanged.Listen(
            [this](const TrackedImagesChangedEventArgs& c) { OnTrackedImages(c); });
    }
}

void ARSession::OnEnable() {
    // Before a check has succeeded this does nothing; the check itself starts tracking when it
    // ends.
    if (m_State == ARSessionState::Ready) SetTracking(true);
}

void ARSession::OnDisable() {
    if (m_State == ARSessionState::SessionTracking) SetTracking(false);
}

void ARSession::SetTracking(bool on) {
    m_State = on ? ARSessionState::SessionTracking : ARSessionState::Ready;
    if (tracker) tracker->SetEnabled(on);
}

TexturePtr ARSession::cameraTexture() const {
    TexturePtr texture = tracker ? tracker->cameraTexture() : nullptr;
    // A texture without a size counts as no picture, so the availability check goes on waiting for
    // a real one.
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return nullptr;
    return texture;
}

CameraIntrinsics ARSession::cameraIntrinsics() const {
    return tracker ? tracker->cameraIntrinsics() : CameraIntrinsics{};
}

Task ARSession::CheckAvailability() {
    if (m_State == ARSessionState::CheckingAvailability) {
        co_await Until([this] { return m_State != ARSessionState::CheckingAvailability; });
        co_return;
    }
    // An earlier verdict stands: Unsupported is not checked again.
    if (m_State != ARSessionState::None) co_return;
    m_State = ARSessionState::CheckingAvailability;
    m_Reason = !tracker ? "no image tracker" : tracker->unavailableReason();
    if (m_Reason.empty()) {
        const double deadline = Time::unscaledTime() + availabilityTimeout;
        co_await Until([this, deadline] { return cameraTexture() || Time::unscaledTime() >= deadline; });
        // Asked again because the wait also ends at the deadline; a picture that arrives just then
        // still counts.
        if (!cameraTexture()) m_Reason = "no camera picture within the time-out";
    }
    if (!m_Reason.empty()) {
        m_State = ARSessionState::Unsupported;
        Log::Info("AR is not available: {0}", m_Reason);
        co_return;
    }
    m_State = ARSessionState::Ready;
    if (IsActiveAndEnabled()) SetTracking(true);
}

ARSession::Plane ARSession::PlaneOf(const TrackedImage& image) const {
    Plane p;
    p.trackableId = image.trackableId();
    p.name = image.referenceImageName();
    // The tracker keeps its images in the camera's space.
    p.position = image.transform().position();
    p.rotation = image.transform().rotation() * MarkerToSurface();
    p.size = image.size();
    p.trackingState = image.trackingState();
    return p;
}

void ARSession::OnTrackedImages(const TrackedImagesChangedEventArgs& change) {
    PlanesChangedEventArgs out;
    std::vector<Plane> seen; // in the camera's space
    for (const auto* list : {&change.added, &change.updated})
        for (const auto& image : *list)
            if (image) seen.push_back(PlaneOf(*image));
    for (const auto& image : change.removed) {
        if (!image) continue;
        auto it = m_Planes.find(image->trackableId());
        // A marker seen only before there was a camera pose was never stored, so its loss is not
        // reported.
        if (it == m_Planes.end()) continue;
        it->second.trackingState = TrackingState::None;
        out.removed.push_back(it->second);
        m_Planes.erase(it);
        // Zero means no anchor. Only removal frees the anchor; one that is merely not tracked
        // keeps its role.
        if (image->trackableId() == m_AnchorId) m_AnchorId = 0;
    }

    // A lost anchor hands the world to the next marker, placed where the last camera pose puts it.
    if (m_AnchorId == 0)
        for (const Plane& p : seen)
            if (p.trackingState == TrackingState::Tracking) {
                m_AnchorId = p.trackableId;
                if (m_HasCameraPose) {
                    // From camera space to session space: with an unturned camera at (0, 1, 0), a
                    // marker at (0, 0, 2) lands at (0, 1, 2).
                    m_AnchorPlanePosition = m_CameraPosition + m_CameraRotation * p.position;
                    m_AnchorPlaneRotation = m_CameraRotation * p.rotation;
                } else {
                    // The first anchor defines session space, so it sits at the origin unturned.
                    m_AnchorPlanePosition = {};
                    m_AnchorPlaneRotation = Quaternion::Identity();
                }
                break;
            }
    for (const Plane& p : seen)
        if (p.trackableId == m_AnchorId && p.trackingState == TrackingState::Tracking) {
            // The placement solved for the camera, rotation first because the position needs it.
            // An unturned anchor at the origin seen at (0, 0, 2) puts the camera at (0, 0, -2).
            m_CameraRotation = m_AnchorPlaneRotation * p.rotation.Inverse();
            m_CameraPosition = m_AnchorPlanePosition - m_CameraRotation * p.position;
            m_HasCameraPose = true;
        }

    for (Plane p : seen) {
        // The pose outlives a moment without the anchor, so other markers are then placed with the
        // last one known.
        if (!m_HasCameraPose) continue;
        if (p.trackableId == m_AnchorId) {
            p.position = m_AnchorPlanePosition;
            p.rotation = m_AnchorPlaneRotation;
        } else {
            p.position = m_CameraPosition + m_CameraRotation * p.position;
            p.rotation = m_CameraRotation * p.rotation;
        }
        // Looked up before the write below, after which every plane would seem known.
        const bool added = m_Planes.find(p.trackableId) == m_Planes.end();
        m_Planes[p.trackableId] = p;
        (added ? out.added : out.updated).push_back(p);
    }
    if (!out.added.empty() || !out.updated.empty() || !out.removed.empty()) planesChanged.Invoke(out);
}

} // namespace Engine
