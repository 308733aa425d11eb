// The entry point of the back-end module; the engine looks it up by name.
#include "engine/core/BackEndModule.h"
#include "engine/media/FfmpegVideoDecoder.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) Engine::VideoDecoder*
ZentrelCreateVideoDecoder(const Engine::BackEndHost*) {
    return std::make_unique<Engine::FfmpegVideoDecoder>().release();
}
