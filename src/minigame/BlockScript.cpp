/*
 * Moves a block at constant speed towards one of two points and turns it round on arrival, once
 * setPositions has supplied the points.
 */
#include "minigame/BlockScript.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Zentrel::Minigame {

void BlockScript::setPositions(Engine::Vector3 point1, Engine::Vector3 point2) {
    pointA = point1;
    pointB = point2;
    target = point1;
}

void BlockScript::Update() {
    Engine::Vector3& p = transform().localPosition;
    if ((target - p).Length() < 0.1f) target = target == pointB ? pointA : pointB;
    Engine::Vector3 towards = target - p;
    float step = speed * Engine::Time::deltaTime();
    float distance = towards.Length();
    // The step is cut at the target: with 0.3 left and a step of 0.5 the block lands on it instead
    // of passing. A distance of zero takes the same branch, so it is not divided by.
    p = distance <= step ? target : p + towards * (step / distance);
}

} // namespace Zentrel::Minigame
