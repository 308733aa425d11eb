#pragma once

#include "engine/core/Ref.h"
#include "engine/tracking/TrackedImage.h"

#include <vector>

namespace Engine {

// One change of the tracked images, raised on the main thread. Removed images still exist while
// the event runs and are destroyed at the end of the frame.
struct TrackedImagesChangedEventArgs {
    std::vector<Ref<TrackedImage>> added;   // newly found
    std::vector<Ref<TrackedImage>> updated; // pose or tracking state changed
    std::vector<Ref<TrackedImage>> removed; // lost
};

} // namespace Engine
