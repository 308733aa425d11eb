/*
 * Works out every frame how far in front of the camera the content must sit to fill its share of
 * the view, and moves the target there.
 */
#include "ar/PresentationScreenTarget.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Zentrel::Framework::Managers {

float PresentationScreenTarget::DistanceFor(float fieldOfView, float aspect, Engine::Vector2 content,
                                            float widthShare, float heightShare) {
    const float halfTan = std::tan(std::clamp(fieldOfView, 1.0f, 170.0f) * 3.14159265f / 360.0f);
    const float byHeight = content.y / (std::max(heightShare, 0.01f) * 2 * halfTan);
    // No window yet (headless): the portrait reference.
    if (!(aspect > 0)) aspect = 9.0f / 16.0f;
    const float byWidth = content.x / (std::max(widthShare, 0.01f) * 2 * halfTan * aspect);
    // The larger distance keeps the content within both shares: at 90 degrees, aspect 0.5, content
    // 2 by 2, width share 0.8 and height share 0.5, height needs 2 and width 2.5, so 2.5 is used.
    return std::max(byHeight, byWidth);
}

void PresentationScreenTarget::LateUpdate() {
    if (!m_Camera) return;
    const float fov = m_Camera->fieldOfView;
    const float d = DistanceFor(fov, m_Camera->aspect(), m_ContentSize, m_WidthShare, m_HeightShare);
    const float viewHeight = 2 * d * std::tan(fov * 3.14159265f / 360.0f);
    transform().localPosition = {0, viewHeight * m_VerticalShift, d};
}

} // namespace Zentrel::Framework::Managers
