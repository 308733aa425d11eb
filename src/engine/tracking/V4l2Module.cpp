// The entry point of the webcam back-end module; the engine looks it up by name.
#include "engine/core/BackEndModule.h"
#include "engine/tracking/V4l2Webcam.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) Engine::WebcamDevice*
ZentrelCreateWebcamDevice(const Engine::BackEndHost*) {
    return std::make_unique<Engine::V4l2Webcam>().release();
}
