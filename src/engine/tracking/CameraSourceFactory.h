#pragma once

#include "engine/tracking/CameraSource.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {

// Turns a `--camera` value into a source:
//   /dev/videoN        a webcam
//   synthetic[:ID]     the synthetic scene filming the marker picture that `markerPicture(ID)` gives
//   anything else      a video or picture file
//   empty              the first webcam that opens, else the synthetic scene (ID empty)
class CameraSourceFactory {
public:
    // BGR picture of the marker with the given id; empty when there is none.
    using MarkerPictureLookup = std::function<cv::Mat(const std::string& id)>;

    // Fails, saying why, only for a value that names no source; a source that cannot open says so
    // at its `Open`.
    static Result<std::unique_ptr<CameraSource>> Create(const std::string& spec,
                                                        const MarkerPictureLookup& markerPicture);
};

} // namespace Engine
