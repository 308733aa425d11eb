#include "engine/tracking/CameraBackground.h"

#include "engine/core/GameObject.h"

namespace Engine {

void CameraBackground::LateUpdate() {
    if (!tracker || !image) return;
    TexturePtr frame = tracker->cameraTexture();
    if (frame != image->texture) image->texture = frame;
    const bool shown = frame && frame->width() > 0 && frame->height() > 0;
    if (image->enabled() != shown) image->SetEnabled(shown);
    if (shown && fitter)
        fitter->aspectRatio = static_cast<float>(frame->width()) / static_cast<float>(frame->height());
}

} // namespace Engine
