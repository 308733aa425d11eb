#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tracking/ImageTracker.h"

#include <functional>

namespace Zentrel::Scenes {

// "Augmented Image Scanner": the camera image behind a scanning frame, the way back, the creator
// panel, the play hint, the five presentation players and the tracker that drives them.
class ScannerScene {
public:
    static constexpr const char* Name = "Augmented Image Scanner";

    // Adds the image tracker to `host`, switched off; the app's puts the camera and the
    // recogniser behind it, a test's its fake. Null leaves the scene without one.
    using TrackerFactory = std::function<Engine::ImageTracker*(Engine::GameObject& host)>;

    static void Build(Engine::Scene& scene, const TrackerFactory& makeTracker);
};

} // namespace Zentrel::Scenes
