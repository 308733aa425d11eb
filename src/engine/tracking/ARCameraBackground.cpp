/*
 * Passes the session's picture and lens to the Camera on the same object, on enabling and in both
 * Update and LateUpdate. The texture is handed over only when it differs from the last one, but
 * the projection is set anew each time because it also depends on the view's size and the clip
 * planes.
 */
#include "engine/tracking/ARCameraBackground.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace Engine {

Matrix4x4 ARCameraBackground::ProjectionFor(const CameraIntrinsics& k, float viewWidth, float viewHeight,
                                            float near, float far) {
    const float w = static_cast<float>(k.width), h = static_cast<float>(k.height);
    // The part of the picture the view shows, in picture pixels.
    const float s = std::max(viewWidth / w, viewHeight / h);
    // A 640×480 picture in a 1280×720 view gets s = max(2, 1.5) = 2, so 640×360 picture pixels
    // show and 60 rows are cut at top and bottom.
    const float shownW = viewWidth / s, shownH = viewHeight / s;
    Matrix4x4 p;
    p.m = {};
    // Picture rows run down, the view's y up.
    p(0, 0) = static_cast<float>(2 * k.fx) / shownW;
    p(0, 2) = static_cast<float>(2 * (k.cx - w / 2)) / shownW;
    p(1, 1) = static_cast<float>(2 * k.fy) / shownH;
    p(1, 2) = -static_cast<float>(2 * (k.cy - h / 2)) / shownH;
    // Depth runs from -1 at near to 1 at far, for a camera looking along +z.
    p(2, 2) = (far + near) / (far - near);
    p(2, 3) = -2 * far * near / (far - near);
    p(3, 2) = 1;
    return p;
}

void ARCameraBackground::OnEnable() {
    Apply();
}

void ARCameraBackground::Update() {
    Apply();
}

void ARCameraBackground::LateUpdate() {
    Apply();
}

void ARCameraBackground::OnDisable() {
    if (auto* camera = GetComponent<Camera>()) camera->ResetProjectionMatrix();
    m_Shown = nullptr;
}

void ARCameraBackground::Apply() {
    auto* camera = GetComponent<Camera>();
    if (!camera || !session) return;
    TexturePtr frame = session->cameraTexture();
    if (frame != m_Shown) {
        m_Shown = frame;
        camera->SetBackgroundTexture(frame);
    }
    const CameraIntrinsics k = session->cameraIntrinsics();
    const Rect view = camera->pixelRect();
    if (k.IsValid() && view.width > 0 && view.height > 0)
        camera->SetProjectionMatrix(
            ProjectionFor(k, view.width, view.height, camera->nearClipPlane, camera->farClipPlane));
}

} // namespace Engine
