#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/tracking/TrackingState.h"

#include <cstdint>
#include <string>

namespace Engine {

// A surface found by the session, as an object under the session origin: its transform is the
// surface's pose (+y its normal), its outline a rectangle of `size` metres about the centre in
// the local x-z plane.
class ARPlane : public Component {
public:
    std::uint64_t trackableId = 0;
    std::string name;
    Vector2 size;
    TrackingState trackingState = TrackingState::None;

    Vector2 extents() const { return size * 0.5f; }
};

} // namespace Engine
