#pragma once

#include "engine/tracking/CameraIntrinsics.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// One picture from a camera source, in the two forms its users need: RGBA rows top to bottom for
// the screen, grey for the recogniser. Shared read-only between the main thread and jobs.
struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    cv::Mat grey; // CV_8UC1, width × height
    CameraIntrinsics intrinsics;
    std::uint64_t index = 0; // counts up from 0 per opened source
    double seconds = 0;      // capture time on the source's own clock
};

using CameraFramePtr = std::shared_ptr<const CameraFrame>;

} // namespace Engine
