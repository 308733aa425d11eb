#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <optional>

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

    // Set by the game while it runs in AR mode: the height below which a falling piece is
    // switched off. Such a piece falls freely, lets go of the tower after 2 seconds and, above
    // that height, stays until the next game clears the pools.
    static inline std::function<std::optional<float>()> arKillHeight;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

} // namespace TreskCasualGameKit
