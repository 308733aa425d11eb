#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/tracking/ImageTracker.h"

namespace Engine {

// Puts the tracker's camera image behind everything the scene's camera draws, cropped to fill
// the view with its proportions kept.
class CameraBackground : public Component {
public:
    Ref<ImageTracker> tracker;
    Ref<Camera> camera;

protected:
    void LateUpdate() override;

private:
    TexturePtr m_Shown;
};

} // namespace Engine
