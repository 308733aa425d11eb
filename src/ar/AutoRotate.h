#pragma once

#include "engine/core/Component.h"

namespace Zentrel::Framework::Managers {

// Spins its object steadily: the rings and sparks of the presentation templates.
class AutoRotate : public Engine::Component {
public:
    enum class Axis { Forward = 0, Right = 1, Up = 2 };
    enum class Space { Self, World };

    Axis m_RotateAxis = Axis::Up;
    Space m_Space = Space::Self;
    float m_Speed = 100; // degrees per second

protected:
    void Update() override;
};

} // namespace Zentrel::Framework::Managers
