/*
 * Times the life of a spawned piece: enabling it frees its body and starts the timers, and
 * disabling it cancels them and freezes the body. For a piece with a body, while arKillHeight
 * yields a height, a detach after 2 seconds and the height check in Update take the place of the
 * usual timers.
 */
#include "minigame/kit/SelfDisable.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace TreskCasualGameKit {

void SelfDisable::Awake() {
    if (!rbody) rbody = GetComponent<Engine::Rigidbody>();
}

void SelfDisable::OnEnable() {
    if (!rbody) rbody = GetComponent<Engine::Rigidbody>();
    if (rbody && arKillHeight && arKillHeight()) {
        rbody->SetKinematic(false);
        Invoke([this] { UnParent(); }, 2);
        return;
    }
    if (rbody) {
        rbody->SetKinematic(false);
        Invoke([this] { MakeKinematic(); }, static_cast<float>(makeKinematicTime));
    }
    Invoke([this] { Disable(); }, static_cast<float>(disableTime));
}

void SelfDisable::OnDisable() {
    // Without this, a timer from the last use could fire after the piece has been enabled again.
    CancelInvoke();
    if (rbody) rbody->SetKinematic(true);
}

void SelfDisable::Update() {
    if (!arKillHeight) return;
    if (const auto height = arKillHeight(); height && transform().position().y < *height)
        gameObject().SetActive(false);
}

void SelfDisable::MakeKinematic() {
    if (rbody) rbody->SetKinematic(true);
}

void SelfDisable::Disable() {
    gameObject().SetActive(false);
}

void SelfDisable::UnParent() {
    transform().SetParent(nullptr, true);
}

} // namespace TreskCasualGameKit
