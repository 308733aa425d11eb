#include "engine/media/AudioListener.h"

#include "engine/core/Engine.h"
#include "engine/media/AudioOutput.h"

#include <stdexcept>

namespace Engine {

// Sources read the level when they start or apply their volume; our clips are short, so a
// change reaches everything audible within a moment.
void AudioListener::SetVolume(float volume) {
    auto* engine = Engine::Instance();
    if (!engine) throw std::logic_error("AudioListener::SetVolume: no engine is running");
    engine->services().Get<AudioOutput>().SetListenerVolume(volume);
}

float AudioListener::volume() {
    auto* engine = Engine::Instance();
    const AudioOutput* output = engine ? engine->services().Find<AudioOutput>() : nullptr;
    return output ? output->listenerVolume() : 1.0f;
}

} // namespace Engine
