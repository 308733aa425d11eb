#pragma once

#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/tracking/ARSession.h"

namespace Engine {

// Draws the session's camera image behind the camera on this object, cropped to fill its
// view, and gives the camera the real lens's projection for that crop, so that what the scene
// draws lines up with the picture.
class ARCameraBackground : public Component {
public:
    Ref<ARSession> session;

    // The projection of a lens with `intrinsics` whose picture fills a view of `viewWidth` ×
    // `viewHeight` pixels, cropped about its centre with its proportions kept.
    static Matrix4x4 ProjectionFor(const CameraIntrinsics& intrinsics, float viewWidth, float viewHeight,
                                   float near, float far);

protected:
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Apply();

    TexturePtr m_Shown;
};

} // namespace Engine
