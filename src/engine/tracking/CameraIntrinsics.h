#pragma once

#include "engine/core/Result.h"

#include <opencv2/core.hpp>

#include <string>

namespace Engine {

// Pinhole model of a camera in pixels of the frames it gives (no distortion: the recogniser's
// homographies absorb what little a webcam has).
struct CameraIntrinsics {
    double fx = 0;
    double fy = 0;
    double cx = 0;
    double cy = 0;
    int width = 0;
    int height = 0;

    bool IsValid() const { return fx > 0 && fy > 0 && width > 0 && height > 0; }
    cv::Matx33d matrix() const { return {fx, 0, cx, 0, fy, cy, 0, 0, 1}; }

    // The usual guess for an uncalibrated camera: square pixels, principal point at the centre,
    // and the given horizontal field of view (webcams are about 60 degrees).
    static CameraIntrinsics FromFieldOfView(int width, int height, double horizontalDegrees = 60.0);

    // Reads an OpenCV calibration file (YAML, XML or JSON from FileStorage) holding
    // `camera_matrix` and, optionally, `image_width`/`image_height`. The matrix is rescaled when
    // the frames are not the size it was calibrated at. A failure, with its reason (naming the
    // file), when the file cannot be used; valid intrinsics otherwise.
    static Result<CameraIntrinsics> FromCalibrationFile(const std::string& path, int width, int height);

    // The same camera seen at another frame size.
    CameraIntrinsics Scaled(int newWidth, int newHeight) const;
};

} // namespace Engine
