// The entry point of the back-end module; the engine looks it up by name.
#include "engine/media/SdlAudioOutput.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) Engine::AudioOutput*
ZentrelCreateAudioOutput(const Engine::BackEndHost* host) {
    return std::make_unique<Engine::SdlAudioOutput>(host ? *host : Engine::BackEndHost{}).release();
}
