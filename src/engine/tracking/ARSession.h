#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Texture.h"
#include "engine/tracking/CameraIntrinsics.h"
#include "engine/tracking/ImageTracker.h"
#include "engine/tracking/TrackingState.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Engine {

class Task;

enum class ARSessionState {
    None,                 // not checked yet
    Unsupported,          // no camera, no recogniser, or no picture within the time-out
    CheckingAvailability, // a check is under way
    Ready,                // the camera gives pictures; the session is off
    SessionTracking,      // the session is on
};

// AR without a depth sensor: the surface is the printed marker of a product, as the image
// tracker on this object finds and follows it. There is no gravity sensor either, so the first
// marker found is the world: its centre is the origin, its face is the ground (+y out of the
// print), and it is the camera that moves. Every other marker is placed from there.
class ARSession : public Component {
public:
    // A found marker as a surface, in session space (metres).
    struct Plane {
        std::uint64_t trackableId = 0;
        std::string name;
        Vector3 position;
        Quaternion rotation; // +y out of the print, +x along its width, +z up the picture
        Vector2 size;        // width along x, height along z
        TrackingState trackingState = TrackingState::None;
    };
    struct PlanesChangedEventArgs {
        std::vector<Plane> added;
        std::vector<Plane> updated;
        std::vector<Plane> removed;
    };

    // How long the availability check waits for the camera's first picture.
    float availabilityTimeout = 3;
    // Found on this object at Awake when not set.
    Ref<ImageTracker> tracker;

    ARSessionState state() const { return m_State; }
    // Why the session is unsupported, for the log.
    const std::string& unsupportedReason() const { return m_Reason; }
    // Completes on a later frame with the state Ready or Unsupported; a second check while one
    // runs waits for the same result.
    Task CheckAvailability();

    // The camera in session space; false before any marker has been found.
    bool HasCameraPose() const { return m_HasCameraPose; }
    Vector3 cameraPosition() const { return m_CameraPosition; }
    Quaternion cameraRotation() const { return m_CameraRotation; }
    TexturePtr cameraTexture() const;
    CameraIntrinsics cameraIntrinsics() const;

    const std::map<std::uint64_t, Plane>& planes() const { return m_Planes; }
    Event<const PlanesChangedEventArgs&> planesChanged;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnTrackedImages(const TrackedImagesChangedEventArgs& change);
    Plane PlaneOf(const TrackedImage& image) const;
    void SetTracking(bool on);

    ARSessionState m_State = ARSessionState::None;
    std::string m_Reason;
    bool m_HasCameraPose = false;
    Vector3 m_CameraPosition;
    Quaternion m_CameraRotation;
    // The world in the camera's space, from the marker that anchors it.
    std::uint64_t m_AnchorId = 0;
    Vector3 m_AnchorPlanePosition; // where the anchor lies in session space
    Quaternion m_AnchorPlaneRotation;
    std::map<std::uint64_t, Plane> m_Planes;
    Subscription m_Subscription;
};

} // namespace Engine
