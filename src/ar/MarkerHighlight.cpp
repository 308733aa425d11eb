/*
 * Each frame picks the first marker in full tracking and places the corner widgets over its
 * corners in the camera image, hiding them when there is no such marker, no usable frame or no
 * area.
 */
#include "ar/MarkerHighlight.h"

#include <algorithm>

namespace Zentrel::Framework::Managers {

void MarkerHighlight::LateUpdate() {
    Engine::TrackedImage* marker = nullptr;
    if (m_Tracker)
        for (auto* image : m_Tracker->trackables())
            if (image->trackingState() == Engine::TrackingState::Tracking) {
                marker = image;
                break;
            }
    Engine::TexturePtr frame = m_Tracker ? m_Tracker->cameraTexture() : nullptr;
    const bool shown = marker && frame && frame->width() > 0 && frame->height() > 0 && m_Area;
    for (auto& corner : m_Corners)
        if (corner && corner->gameObject().IsActiveSelf() != shown) corner->gameObject().SetActive(shown);
    if (!shown) return;
    // The camera image fills the screen and keeps its proportions, as the camera draws it.
    const Engine::Rect area = m_Area->rect();
    const float fw = static_cast<float>(frame->width()), fh = static_cast<float>(frame->height());
    const float scale = std::max(area.width / fw, area.height / fh);
    for (std::size_t i = 0; i < m_Corners.size(); ++i) {
        if (!m_Corners[i]) continue;
        const Engine::Vector2 p = marker->imageCorners()[i];
        // Turns image pixels, y downward, into offsets from the centre, y upward: a 1000x500 frame
        // in a 500x1000 area has scale 2, so pixel (600, 100) lands at (200, 300).
        m_Corners[i]->anchoredPosition = {(p.x - fw / 2) * scale, -(p.y - fh / 2) * scale};
    }
}

} // namespace Zentrel::Framework::Managers
