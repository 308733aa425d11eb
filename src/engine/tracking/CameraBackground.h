#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tracking/ImageTracker.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RawImage.h"

namespace Engine {

// Shows the tracker's camera image in a raw image behind the scene's widgets, cropped to fill
// the screen with its proportions kept.
class CameraBackground : public Component {
public:
    Ref<ImageTracker> tracker;
    Ref<RawImage> image;
    Ref<AspectRatioFitter> fitter;

protected:
    void LateUpdate() override;
};

} // namespace Engine
