#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tracking/ImageTracker.h"
#include "engine/ui/RectTransform.h"

#include <array>

namespace Zentrel::Framework::Managers {

// Marks the corners of the marker the tracker follows, over the camera image that fills the
// screen, so the user sees what was recognised.
class MarkerHighlight : public Engine::Component {
public:
    Engine::Ref<Engine::ImageTracker> m_Tracker;
    // The full-screen rectangle the corners are placed in; its centre is the screen's.
    Engine::Ref<Engine::RectTransform> m_Area;
    std::array<Engine::Ref<Engine::RectTransform>, 4> m_Corners;

protected:
    void LateUpdate() override;
};

} // namespace Zentrel::Framework::Managers
