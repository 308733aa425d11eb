#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Texture.h"
#include "engine/tracking/CameraIntrinsics.h"
#include "engine/tracking/ReferenceImageLibrary.h"
#include "engine/tracking/TrackedImagesChangedEventArgs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

// Finds the images of its reference library in the camera view and reports them: added when
// first found, updated while their pose or tracking state changes, removed once they have been
// out of sight for `lostTimeout` seconds (a short gap only makes the state `Limited`). Works
// while enabled; enabling it without a library finds nothing. Back ends (the camera with the
// recogniser on the desktop, a fake in tests) supply what each recognised frame showed.
class ImageTracker : public Component {
public:
    ~ImageTracker() override;

    // A new empty library for this tracker; mutable when the back end can add images at run time.
    virtual std::shared_ptr<ReferenceImageLibrary> CreateRuntimeLibrary() = 0;
    // Why nothing can ever be found (no camera, no recogniser), or empty when tracking works.
    virtual std::string unavailableReason() const { return {}; }
    // The newest camera image, for drawing behind the scene; null when there is none.
    virtual TexturePtr cameraTexture() const { return nullptr; }
    // The lens of the newest camera image (invalid when there is none), for matching a 3D view to it.
    virtual CameraIntrinsics cameraIntrinsics() const { return {}; }
    // The camera's vertical focal length in pixels of `cameraTexture`; 0 when unknown.
    virtual float cameraFocalLengthY() const { return 0; }

    void SetReferenceLibrary(std::shared_ptr<ReferenceImageLibrary> library);
    const std::shared_ptr<ReferenceImageLibrary>& referenceLibrary() const { return m_Library; }

    Event<const TrackedImagesChangedEventArgs&> trackedImagesChanged;
    // Called for each new tracked image's object before the change event names it, so a scene
    // can hang its own components (an anchor) on it.
    std::function<void(GameObject&)> onTrackedImageCreated;
    float lostTimeout = 0.5f;

    std::vector<TrackedImage*> trackables() const;
    // Forgets every tracked image (reported removed), so an image still in view is found anew.
    void ResetTracking();

protected:
    // One image in one recognised frame.
    struct Sighting {
        std::string referenceImageName;
        Vector3 position;    // camera space, metres
        Quaternion rotation; // camera space
        std::array<Vector2, 4> imageCorners{};
    };

    // Main thread, once a frame while enabled: the sightings of the newest frame recognised since
    // the last call, or false when no new frame has been recognised (nothing is judged lost then,
    // beyond the time-out).
    virtual bool TakeSightings(std::vector<Sighting>& sightings) = 0;
    // The library changed or tracking was switched on or off.
    virtual void OnLibraryChanged() {}
    virtual void OnTrackingEnabled(bool) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    void Pump();

    std::shared_ptr<ReferenceImageLibrary> m_Library;
    std::map<std::string, Ref<TrackedImage>> m_Tracked; // by reference image name
    std::uint64_t m_NextTrackableId = 1;
    Engine* m_Engine = nullptr;
    int m_PumpId = 0;
};

} // namespace Engine
