#include "engine/tracking/CameraBackground.h"

namespace Engine {

void CameraBackground::LateUpdate() {
    if (!tracker || !camera) return;
    TexturePtr frame = tracker->cameraTexture();
    if (frame && (frame->width() <= 0 || frame->height() <= 0)) frame = nullptr; // nothing captured yet
    if (frame == m_Shown) return;
    m_Shown = frame;
    if (frame) {
        camera->SetBackgroundTexture(frame);
        camera->clearFlags = Camera::ClearFlags::Background;
    } else {
        camera->clearFlags = Camera::ClearFlags::SolidColor;
    }
}

} // namespace Engine
