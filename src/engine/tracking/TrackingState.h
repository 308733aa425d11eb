#pragma once

namespace Engine {

// How sure the tracker is about a tracked image's pose: `Tracking` when the newest camera frame
// showed it, `Limited` while it is briefly out of sight and keeps its last pose, `None` once lost.
enum class TrackingState { None, Limited, Tracking };

} // namespace Engine
