#include "engine/media/AudioOutput.h"

#include "engine/core/Engine.h"

namespace Engine {

AudioOutput* AudioOutput::OfRunningEngine(std::string* error) {
    auto* engine = Engine::Instance();
    if (!engine) {
        if (error) *error = "No engine is running to play the sound";
        return nullptr;
    }
    return &engine->services().Get<AudioOutput>();
}

} // namespace Engine
