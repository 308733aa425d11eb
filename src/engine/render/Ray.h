#pragma once

#include "engine/core/Vector3.h"

#include <optional>

namespace Engine {

// A half-line from `origin` along `direction` (unit length).
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    // Distance along the ray to the plane through `point` with normal `normal`; none when the
    // ray runs parallel to it or the plane lies behind the origin.
    std::optional<float> IntersectPlane(Vector3 point, Vector3 normal) const {
        float d = Vector3::Dot(normal, direction);
        if (d > -1e-6f && d < 1e-6f) return std::nullopt;
        float t = Vector3::Dot(normal, point - origin) / d;
        if (t < 0) return std::nullopt;
        return t;
    }
};

} // namespace Engine
