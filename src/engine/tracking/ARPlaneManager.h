#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/tracking/ARPlane.h"
#include "engine/tracking/ARSession.h"

#include <map>
#include <vector>

namespace Engine {

// Keeps one `ARPlane` object under its own object (the session origin) for every surface the
// session reports, posed in the session's space, and destroys it when the surface is lost.
class ARPlaneManager : public Component {
public:
    Ref<ARSession> session;

    std::vector<ARPlane*> trackables() const;
    Event<> planesChanged;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // A session set after this was enabled is taken up here.
    void Update() override;

private:
    void Apply(const ARSession::PlanesChangedEventArgs& change);
    void Place(ARPlane& plane, const ARSession::Plane& data);

    std::map<std::uint64_t, Ref<ARPlane>> m_Planes;
    Ref<ARSession> m_Subscribed;
    Subscription m_Subscription;
};

} // namespace Engine
