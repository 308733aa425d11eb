#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

// One decoded picture of a video: RGBA8, rows top to bottom, and when it is due on the
// video's own clock.
struct VideoFrame {
    int width = 0;
    int height = 0;
    double time = 0;         // seconds from the start of the video
    std::int64_t index = -1; // 0 for the first picture of the file
    std::vector<std::uint8_t> pixels;
};

} // namespace Engine
