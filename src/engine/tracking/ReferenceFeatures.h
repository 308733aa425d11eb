#pragma once

#include "engine/tracking/BinaryDescriptor.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace Engine {

// The ORB features of one reference picture, with positions in the picture's own pixels.
// Extracting them is the slow part of adding a marker, so it happens before any lock is taken.
struct ReferenceFeatures {
    int width = 0; // of the original picture
    int height = 0;
    std::vector<cv::Point2f> points;
    std::vector<BinaryDescriptor> descriptors;
    std::vector<float> angles;         // ORB orientation, degrees
    std::vector<std::uint8_t> octaves; // pyramid level the feature was found at
};

} // namespace Engine
