#pragma once

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Ray.h"
#include "engine/tracking/ARPlaneManager.h"

#include <cstdint>
#include <vector>

namespace Engine {

// Where a ray met a surface, in world space: the surface's rotation at the point of the hit.
struct ARRaycastHit {
    Vector3 position;
    Quaternion rotation;
    float distance = 0; // along the ray, world units
    std::uint64_t trackableId = 0;
};

// Casts rays against the surfaces of the plane manager on the same object, counting only hits
// inside a surface's outline.
class ARRaycastManager : public Component {
public:
    Ref<ARPlaneManager> planeManager; // found on this object at Awake when not set
    Ref<Camera> camera;               // for screen points

    // `screenPoint` in window pixels from the bottom-left. `hits` gets every hit, nearest first;
    // false when there is none.
    bool Raycast(Vector2 screenPoint, std::vector<ARRaycastHit>& hits) const;
    bool Raycast(const Ray& ray, std::vector<ARRaycastHit>& hits) const;

protected:
    void Awake() override;
};

} // namespace Engine
