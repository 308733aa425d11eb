#include "engine/tracking/CameraBackground.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void CameraBackground::LateUpdate() {
    if (!tracker || !camera) return;
    TexturePtr frame = tracker->cameraTexture();
    if (frame && (frame->width() <= 0 || frame->height() <= 0)) frame = nullptr; // nothing captured yet
    // The view sees what the shown part of the camera image saw, so what the scene places on a
    // tracked marker lands on the marker in the picture.
    const float fy = tracker->cameraFocalLengthY();
    if (frame && fy > 0 && camera->pixelRect().height > 0) {
        const Rect view = camera->pixelRect();
        const float fw = static_cast<float>(frame->width()), fh = static_cast<float>(frame->height());
        const float scale = std::max(view.width / fw, view.height / fh);
        const float shownHeight = view.height / scale; // in frame pixels
        camera->fieldOfView = 2.0f * std::atan(shownHeight / (2.0f * fy)) * 180.0f / 3.14159265f;
    }
    if (frame == m_Shown) return;
    m_Shown = frame;
    camera->SetBackgroundTexture(frame);
}

} // namespace Engine
