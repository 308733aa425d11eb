#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/render/Camera.h"

namespace Zentrel::Framework::Managers {

// Keeps the presentation's screen target (a child of the camera) at the distance where a card
// of `contentSize` world units fills `widthShare` of the view's width, or `heightShare` of its
// height, whichever is reached first; the camera's field of view follows the real camera, so
// the distance cannot be fixed in the scene.
class PresentationScreenTarget : public Engine::Component {
public:
    Engine::Ref<Engine::Camera> m_Camera;
    Engine::Vector2 m_ContentSize{2.0f, 2.88f};
    float m_WidthShare = 0.8f;
    float m_HeightShare = 0.64f;
    // Up (+) or down, as a share of the view's height at that distance.
    float m_VerticalShift = 0.02f;

    // The distance for a camera of this vertical field of view (degrees) and aspect.
    static float DistanceFor(float fieldOfView, float aspect, Engine::Vector2 content, float widthShare,
                             float heightShare);

protected:
    void Start() override { LateUpdate(); }
    void LateUpdate() override;
};

} // namespace Zentrel::Framework::Managers
