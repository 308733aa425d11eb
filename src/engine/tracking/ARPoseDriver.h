#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/tracking/ARSession.h"

namespace Engine {

// Keeps its object (the AR camera, a child of the session origin) at the colour camera's pose
// in the session's space, as soon as the session reports a new one.
class ARPoseDriver : public Component {
public:
    Ref<ARSession> session;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // A session set after this was enabled is taken up here.
    void Update() override;

private:
    void Apply();

    Ref<ARSession> m_Subscribed;
    Subscription m_Subscription;
};

} // namespace Engine
