/*
 * Writes one log line with the object's name when the anchor component starts.
 */
#include "ar/TrackedImageAnchor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Zentrel::Framework::Managers {

void TrackedImageAnchor::Start() {
    Engine::Log::Info("New anchor " + gameObject().name());
}

} // namespace Zentrel::Framework::Managers
