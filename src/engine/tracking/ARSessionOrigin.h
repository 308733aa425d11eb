#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace Engine {

// The root of what the AR session places: the session's space with the scale of the scene's
// content (a uniform scale of 30 makes a 15 cm marker 4.5 units wide), holding the AR camera.
class ARSessionOrigin : public Component {
public:
    Ref<Camera> camera;
};

} // namespace Engine
