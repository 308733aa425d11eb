#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace Zentrel::Minigame {

// Slides a block back and forth between two points (local positions), heading for `target`.
class BlockScript : public Engine::Component {
public:
    Engine::Vector3 pointA{}, pointB{}, target{};
    float speed = 0;

    void setPositions(Engine::Vector3 point1, Engine::Vector3 point2);

protected:
    void Update() override;
};

} // namespace Zentrel::Minigame
