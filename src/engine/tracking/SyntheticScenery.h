#pragma once

#include "engine/tracking/CameraIntrinsics.h"
#include "engine/tracking/MarkerDetection.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>

namespace Engine {

// Pictures made from a seed, for the synthetic camera, the tests and the benchmarks: busy
// backgrounds, distinct printable markers, and a marker drawn into a scene at a known pose.
class SyntheticScenery {
public:
    // Shapes, lines, gradients and text in muted colours: plenty of corners, no marker in it.
    static cv::Mat Clutter(cv::Size size, std::uint32_t seed);
    // A marker-like picture: bold shapes and glyphs on a light ground, different for every seed.
    static cv::Mat Marker(cv::Size size, std::uint32_t seed);

    // Where the corners of a picture `widthMetres` wide land in the frame at `pose`.
    static std::array<cv::Point2f, 4> ProjectCorners(cv::Size picture, double widthMetres,
                                                     const MarkerPose& pose,
                                                     const CameraIntrinsics& intrinsics);
    // Draws `picture` into `frame` (BGR) with its corners at `corners`.
    static void DrawPicture(cv::Mat& frame, const cv::Mat& picture,
                            const std::array<cv::Point2f, 4>& corners);

    // A pose from Euler angles in degrees (about the camera's x, y and z axes) and a translation.
    static MarkerPose PoseFromAngles(double pitch, double yaw, double roll, cv::Vec3d translation);
};

} // namespace Engine
