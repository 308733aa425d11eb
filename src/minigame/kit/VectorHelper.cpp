/*
 * Reads or replaces one component of a vector, chosen by Vector3Coord, and copies the placement of
 * one transform to another.
 */
#include "minigame/kit/VectorHelper.h"

namespace TreskCasualGameKit {

// Works on its own copy: (1, 2, 3) with y and 9 returns (1, 9, 3), and the caller's vector stays
// as it was.
Engine::Vector3 VectorHelper::GetVectorWith(Vector3Coord coordToModify, Engine::Vector3 v, float value) {
    switch (coordToModify) {
    case Vector3Coord::x:
        v.x = value;
        break;
    case Vector3Coord::y:
        v.y = value;
        break;
    case Vector3Coord::z:
        v.z = value;
        break;
    }
    return v;
}

float VectorHelper::Get(Vector3Coord coord, Engine::Vector3 v) {
    switch (coord) {
    case Vector3Coord::x:
        return v.x;
    case Vector3Coord::y:
        return v.y;
    case Vector3Coord::z:
        return v.z;
    }
    // Reached only by a value cast from outside the three enum names.
    return 0;
}

void VectorHelper::CopyTransformProperties(Engine::Transform& to, const Engine::Transform& from) {
    to.SetPosition(from.position());
    to.SetRotation(from.rotation());
    to.localScale = from.localScale;
}

} // namespace TreskCasualGameKit
