#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/tracking/TrackingState.h"

#include <array>
#include <cstdint>
#include <string>

namespace Engine {

// A reference image the tracker has found in the camera view. The tracker creates one object per
// found image and keeps its transform on the marker (camera space, metres: x right, y up, z away
// from the camera) for as long as it tracks it; the object is destroyed once the image is lost.
class TrackedImage : public Component {
public:
    std::uint64_t trackableId() const { return m_TrackableId; }
    // The name of the reference image it matched.
    const std::string& referenceImageName() const { return m_ReferenceImageName; }
    // Physical width and height in metres.
    Vector2 size() const { return m_Size; }
    // Half the physical width and half the physical height.
    Vector2 extents() const { return m_Size * 0.5f; }
    TrackingState trackingState() const { return m_TrackingState; }
    // Where the marker's corners lie in the camera image, in pixels from its top-left corner,
    // clockwise from the marker's own top-left.
    const std::array<Vector2, 4>& imageCorners() const { return m_ImageCorners; }

private:
    friend class ImageTracker;

    std::uint64_t m_TrackableId = 0;
    std::string m_ReferenceImageName;
    Vector2 m_Size;
    TrackingState m_TrackingState = TrackingState::None;
    std::array<Vector2, 4> m_ImageCorners{};
    double m_LastSeen = 0;
};

} // namespace Engine
