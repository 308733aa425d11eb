/*
 * Meets the ray with the infinite plane of each active surface, keeps the points inside its
 * rectangle and sorts them by distance. The screen-point overload only builds a ray from the
 * camera and passes it on. Both clear the output first, so a false result leaves no old hits
 * behind.
 */
#include "engine/tracking/ARRaycastManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void ARRaycastManager::Awake() {
    if (!planeManager) planeManager = GetComponent<ARPlaneManager>();
}

bool ARRaycastManager::Raycast(Vector2 screenPoint, std::vector<ARRaycastHit>& hits) const {
    hits.clear();
    if (!camera) return false;
    return Raycast(camera->ScreenPointToRay(screenPoint), hits);
}

bool ARRaycastManager::Raycast(const Ray& ray, std::vector<ARRaycastHit>& hits) const {
    hits.clear();
    if (!planeManager) return false;
    for (ARPlane* plane : planeManager->trackables()) {
        if (!plane->gameObject().IsActiveInHierarchy()) continue;
        const Transform& t = plane->transform();
        const auto distance = ray.IntersectPlane(t.position(), t.up());
        if (!distance) continue;
        const Vector3 point = ray.GetPoint(*distance);
        // In the plane's own units (metres), whatever the origin's scale.
        const Vector3 local = t.InverseTransformPoint(point);
        const Vector2 e = plane->extents();
        // Extents are half sizes, and their y is measured along local z: a 0.2 × 0.1 surface takes
        // x within 0.1 and z within 0.05 of its centre.
        if (std::abs(local.x) > e.x || std::abs(local.z) > e.y) continue;
        hits.push_back({point, t.rotation(), *distance, plane->trackableId});
    }
    std::sort(hits.begin(), hits.end(),
              [](const ARRaycastHit& a, const ARRaycastHit& b) { return a.distance < b.distance; });
    return !hits.empty();
}

} // namespace Engine
