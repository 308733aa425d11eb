/*
 * Stateless vector and transform helpers, called without an instance.
 */
#pragma once

#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"

namespace TreskCasualGameKit {

class VectorHelper {
public:
    enum class Vector3Coord { x = 0, y = 1, z = 2 };

    // Keeps one axis and zeroes the others: (4, 5, 6) gives (4, 0, 0) here and (0, 0, 6) from
    // GetZVector.
    static Engine::Vector3 GetXVector(Engine::Vector3 v) { return {v.x, 0, 0}; }
    static Engine::Vector3 GetZVector(Engine::Vector3 v) { return {0, 0, v.z}; }
    static Engine::Vector3 GetVectorWith(Vector3Coord coordToModify, Engine::Vector3 vectorToModify,
                                         float value);
    static float Get(Vector3Coord coord, Engine::Vector3 v);
    // World position, world rotation, then local scale.
    static void CopyTransformProperties(Engine::Transform& to, const Engine::Transform& from);
};

} // namespace TreskCasualGameKit
