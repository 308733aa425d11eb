#pragma once

#include "engine/core/Result.h"

#include <opencv2/core/mat.hpp>

#include <string>

namespace Engine {

// A capture device as the webcam back-end module gives it: opened by path, read a picture at a
// time. The camera source on the engine's side turns its pictures into frames.
class WebcamDevice {
public:
    virtual ~WebcamDevice() = default;

    // Fails, saying why, when `device` is no camera, is busy or offers no format we can read.
    // `width` and `height` are what is asked for; the device may give another size.
    virtual Result<void> Open(const std::string& device, int width, int height) = 0;
    // Waits for the next whole picture (BGR) and copies it into `bgr`; false when the device
    // fails or stops sending.
    virtual bool Read(cv::Mat& bgr) = 0;
    virtual void Close() = 0;
    // Frames a second the device said it sends (30 until it says).
    virtual double FrameRate() const = 0;
};

} // namespace Engine
