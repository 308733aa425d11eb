#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Rigidbody;
}

namespace TreskCasualGameKit {

// A leftover piece or an effect: once enabled it falls, comes to rest after `makeKinematicTime`
// and goes back to its pool after `disableTime`. Switched off early, it forgets both timers.
class SelfDisable : public Engine::Component {
public:
    int makeKinematicTime = 2;
    int disableTime = 4;
    Engine::Ref<Engine::Rigidbody> rbody;

    void MakeKinematic();
    void Disable();
    void UnParent();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace TreskCasualGameKit
