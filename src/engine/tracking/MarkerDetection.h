#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <string>

namespace Engine {

// Where a marker sits relative to the camera: x right, y down, z forward (OpenCV's camera axes);
// the marker's own axes are x along its picture's width, y down its height, z into the picture,
// origin at the picture's centre. Metres.
struct MarkerPose {
    cv::Matx33d rotation = cv::Matx33d::eye(); // marker axes expressed in camera axes
    cv::Vec3d translation{0, 0, 0};            // marker centre in camera coordinates
};

// One marker found in one frame.
struct MarkerDetection {
    std::string id;
    // The picture's top-left, top-right, bottom-right and bottom-left corners in frame pixels.
    std::array<cv::Point2f, 4> corners;
    cv::Matx33d homography = cv::Matx33d::eye(); // reference picture pixels -> frame pixels
    cv::Size pictureSize;                        // of the reference picture, in its pixels
    MarkerPose pose;
    double widthMetres = 0;
    double heightMetres = 0; // from the width and the picture's aspect ratio
    int inliers = 0;         // correspondences that agreed with the homography
    bool tracked = false;    // followed from the previous frame instead of searched for
};

} // namespace Engine
