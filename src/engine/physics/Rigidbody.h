#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace Engine {

// A body that falls under gravity, or, kinematic, stays where code puts it. No collisions:
// what falls keeps falling until it is made kinematic or its object is switched off.
class Rigidbody : public Component {
public:
    static constexpr Vector3 gravity{0, -9.81f, 0};

    bool isKinematic = false;
    bool useGravity = true;
    Vector3 velocity{};
    Vector3 angularVelocity{}; // degrees per second about the world axes

    // Making a body kinematic stops it; making it dynamic again starts it from rest.
    void SetKinematic(bool value);

protected:
    void Update() override;
};

} // namespace Engine
