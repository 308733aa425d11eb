#include "engine/tracking/OpenCvThreads.h"

#include <opencv2/core/utility.hpp>

namespace Engine {

void OpenCvThreads::UseCallingThread() {
    // 0, not 1: OpenCV's word for "no threads of its own at all".
    cv::setNumThreads(0);
}

namespace {
[[maybe_unused]] const bool g_UsingCallingThread = (OpenCvThreads::UseCallingThread(), true);
} // namespace

} // namespace Engine

// Named by the linker option that makes every program linking the library keep this file (and so
// run the initialiser above), whether or not it calls anything in it.
extern "C" const bool zentrel_opencv_calling_thread = true;
