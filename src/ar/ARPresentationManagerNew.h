#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tracking/TrackedImage.h"

#include <cstdint>

namespace Zentrel::Framework::Managers {

// The presentation player of one template. For now it only sits on the detected marker and
// follows it; the presentation itself (start button, flight, assets) is still to come.
class ARPresentationManagerNew : public Engine::Component {
public:
    std::int32_t m_PresentationTemplate = 0;

    Engine::Ref<Engine::TrackedImage> m_AugmentedImage;
    Engine::Ref<Engine::GameObject> m_Anchor;
    bool m_Started = false;
    bool m_Initialized = false;
    bool m_Animating = false;

    // Puts the player on the marker, sized to it; a player of another template stays where it is.
    void Setup(Engine::TrackedImage* image, Engine::Transform* anchor);
    void OnTrackedImageUpdate(Engine::Transform* updatedImage);
};

} // namespace Zentrel::Framework::Managers
