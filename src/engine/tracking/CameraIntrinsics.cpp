/*
 * Builds pinhole intrinsics either from an assumed field of view or from an OpenCV calibration
 * file, and rescales them to other frame sizes. FromCalibrationFile reads the matrix, checks it,
 * and passes it through Scaled when the sizes differ. FromFieldOfView and Scaled report bad input
 * by returning a default object, whose zeros make IsValid false.
 */
#include "engine/tracking/CameraIntrinsics.h"

#include <opencv2/core/persistence.hpp>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace Engine {

CameraIntrinsics CameraIntrinsics::FromFieldOfView(int width, int height, double horizontalDegrees) {
    CameraIntrinsics k;
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (width <= 0 || height <= 0 || !(horizontalDegrees > 1 && horizontalDegrees < 179)) return k;
    // Dividing by 360 halves the angle and turns it into radians in one go. A width of 640 at 60
    // degrees gives 320 / tan(30°), about 554 pixels.
    const double f = (width / 2.0) / std::tan(horizontalDegrees * std::numbers::pi / 360.0);
    k.fx = k.fy = f;
    k.cx = width / 2.0;
    k.cy = height / 2.0;
    k.width = width;
    k.height = height;
    return k;
}

CameraIntrinsics CameraIntrinsics::Scaled(int newWidth, int newHeight) const {
    if (!IsValid() || newWidth <= 0 || newHeight <= 0) return {};
    CameraIntrinsics k = *this;
    // Each axis has its own factor: going from 640x480 to 1280x720 doubles fx and cx but
    // multiplies fy and cy by 1.5.
    const double sx = double(newWidth) / width, sy = double(newHeight) / height;
    k.fx *= sx;
    k.cx *= sx;
    k.fy *= sy;
    k.cy *= sy;
    k.width = newWidth;
    k.height = newHeight;
    return k;
}

Result<CameraIntrinsics> CameraIntrinsics::FromCalibrationFile(const std::string& path, int width,
                                                               int height) {
    auto fail = [&](const std::string& why) { return Failure{path + ": " + why}; };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return fail("cannot be opened"); // OpenCV would log its own error
    try {
        cv::FileStorage file(path, cv::FileStorage::READ);
        if (!file.isOpened()) return fail("cannot be opened");
        cv::Mat matrix;
        file["camera_matrix"] >> matrix;
        if (matrix.rows != 3 || matrix.cols != 3) return fail("has no 3x3 camera_matrix");
        // The file may hold another element type, while at<double> below needs 64-bit floats.
        matrix.convertTo(matrix, CV_64F);
        // A file that names no size is taken to match the frames, so no rescaling follows.
        int calibratedWidth = width, calibratedHeight = height;
        if (!file["image_width"].empty()) file["image_width"] >> calibratedWidth;
        if (!file["image_height"].empty()) file["image_height"] >> calibratedHeight;
        CameraIntrinsics k;
        k.fx = matrix.at<double>(0, 0);
        k.fy = matrix.at<double>(1, 1);
        k.cx = matrix.at<double>(0, 2);
        k.cy = matrix.at<double>(1, 2);
        k.width = calibratedWidth;
        k.height = calibratedHeight;
        // One infinite or NaN term makes the whole sum non-finite, so a single test covers all
        // four values.
        if (!k.IsValid() || !std::isfinite(k.fx + k.fy + k.cx + k.cy))
            return fail("holds an unusable camera_matrix");
        return (calibratedWidth == width && calibratedHeight == height) ? k : k.Scaled(width, height);
    } catch (const cv::Exception& e) {
        return fail(e.what());
    }
}

} // namespace Engine
