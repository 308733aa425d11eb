/*
 * Holds the listener's volume within range and finds the output service of the running engine.
 */
#include "engine/media/AudioOutput.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void AudioOutput::SetListenerVolume(float volume) {
    // NaN would pass through `clamp` unchanged, so it is turned into silence first.
    m_ListenerVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

AudioOutput* AudioOutput::OfRunningEngine(std::string* error) {
    auto* engine = Engine::Instance();
    if (!engine) {
        if (error) *error = "No engine is running to play the sound";
        return nullptr;
    }
    return &engine->services().Get<AudioOutput>();
}

} // namespace Engine
