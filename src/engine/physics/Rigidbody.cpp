/*
 * Moves and turns a non-kinematic object by its velocities, adding gravity before the position
 * changes.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {

void Rigidbody::SetKinematic(bool value) {
    isKinematic = value;
    velocity = {};
}

void Rigidbody::Update() {
    if (isKinematic) return;
    float dt = Time::deltaTime();
    if (useGravity) velocity += gravity * dt;
    Transform& t = transform();
    t.SetPosition(t.position() + velocity * dt);
    float degrees = angularVelocity.Length() * dt;
    // The zero check avoids building a rotation without an axis; multiplying on the left turns
    // about the world axes.
    if (degrees > 0) t.SetRotation(Quaternion::AngleAxis(degrees, angularVelocity) * t.rotation());
}

} // namespace Engine
