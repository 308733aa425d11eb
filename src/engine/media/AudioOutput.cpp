/*
 * Guards the listener level and finds the running engine's output for callers.
 */
#include "engine/media/AudioOutput.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void AudioOutput::SetListenerVolume(float volume) {
    // NaN is handled first because std::clamp would hand it back unchanged.
    m_ListenerVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

Result<AudioOutput*> AudioOutput::OfRunningEngine() {
    auto* engine = Engine::Instance();
    if (!engine) return Failure{"No engine is running to play the sound"};
    return &engine->services().Get<AudioOutput>();
}

} // namespace Engine
