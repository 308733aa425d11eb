#include "ar/AutoRotate.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Zentrel::Framework::Managers {

void AutoRotate::Update() {
    const Engine::Vector3 axis = m_RotateAxis == Axis::Up      ? Engine::Vector3::Up()
                                 : m_RotateAxis == Axis::Right ? Engine::Vector3::Right()
                                                               : Engine::Vector3::Forward();
    const auto turn = Engine::Quaternion::AngleAxis(Engine::Time::deltaTime() * m_Speed, axis);
    // Self: the object's own axis, wherever it points now; world: the fixed axis of the world.
    if (m_Space == Space::Self)
        transform().localRotation = transform().localRotation * turn;
    else
        transform().SetRotation(turn * transform().rotation());
}

} // namespace Zentrel::Framework::Managers
