/*
 * Chooses a camera source from a text value by testing the special forms first and treating the
 * rest as a file name. Sources are only constructed here, not opened.
 */
#include "engine/tracking/CameraSourceFactory.h"

#include "engine/tracking/FileCameraSource.h"
#include "engine/tracking/FirstWorkingCameraSource.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/WebcamCameraSource.h"

namespace Engine {

Result<std::unique_ptr<CameraSource>> CameraSourceFactory::Create(const std::string& spec,
                                                                  const MarkerPictureLookup& markerPicture) {
    auto synthetic = [&](const std::string& id) -> std::unique_ptr<CameraSource> {
        // A missing lookup function gives an empty picture rather than a failure.
        cv::Mat picture = markerPicture ? markerPicture(id) : cv::Mat();
        return std::make_unique<SyntheticCameraSource>(std::move(picture));
    };
    if (spec.empty()) {
        const auto webcams = WebcamCameraSource::DeviceNodes();
        if (webcams.empty()) return synthetic("");
        std::vector<std::unique_ptr<CameraSource>> candidates;
        for (const auto& device : webcams)
            candidates.push_back(std::make_unique<WebcamCameraSource>(device));
        // Last in the list, behind all the webcams, so that it serves as the fallback.
        candidates.push_back(synthetic(""));
        return std::unique_ptr<CameraSource>(
            std::make_unique<FirstWorkingCameraSource>(std::move(candidates)));
    }
    if (spec == "synthetic") return synthetic("");
    // rfind from position 0 is a prefix test. The prefix has 10 characters, so "synthetic:cat"
    // gives the id "cat".
    if (spec.rfind("synthetic:", 0) == 0) return synthetic(spec.substr(10));
    if (spec.rfind("/dev/video", 0) == 0)
        return std::unique_ptr<CameraSource>(std::make_unique<WebcamCameraSource>(spec));
    // A std::string can hold a NUL, but file functions taking C strings would stop at it and see a
    // shorter name.
    if (spec.find('\0') != std::string::npos) return Failure{"camera file name holds a NUL"};
    return std::unique_ptr<CameraSource>(std::make_unique<FileCameraSource>(spec));
}

} // namespace Engine
