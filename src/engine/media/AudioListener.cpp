#include "engine/media/AudioListener.h"

#include <algorithm>

namespace Engine {

// Sources read the level when they start or apply their volume; our clips are short, so a
// change reaches everything audible within a moment.
void AudioListener::SetVolume(float volume) {
    s_Volume = std::clamp(volume, 0.0f, 1.0f);
}

} // namespace Engine
