/*
 * Draws pictures from seeded random numbers and places a flat picture in a camera frame by pinhole
 * projection. Clutter and Marker each start their own generator and pass it to Scatter, so nothing
 * is shared between calls. For a scene, PoseFromAngles gives the pose, ProjectCorners turns it
 * into four pixel positions, and DrawPicture warps the picture onto them; the last two must agree
 * on the corner order.
 */
#include "engine/tracking/SyntheticScenery.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <numbers>
#include <random>

namespace Engine {

namespace {

// Scatter takes the number of words from the array itself, so entries can be added freely, but
// doing so changes the text drawn for existing seeds.
const char* const kWords[] = {"FRESH", "ORGANIC", "No 7", "OLIVE", "HONEY", "SALT", "TEA",   "BREAD", "WINE",
                              "SOAP",  "1987",    "BEST", "MILK",  "FIG",   "RYE",  "HERBS", "OIL",   "JAM"};

// The generator comes in by reference and every draw advances it, so adding, removing or
// reordering a draw changes all the shapes that follow.
void Scatter(cv::Mat& picture, std::mt19937& random, int shapes, int darkest, int lightest, bool bold) {
    std::uniform_int_distribution<int> x(0, picture.cols), y(0, picture.rows), tone(darkest, lightest);
    const int side = std::max(picture.cols, picture.rows);
    // Sizes scale with the longer side: at 640 pixels the radius runs from 12 to 64, or to 91 when
    // bold. The distribution needs its lower bound not to exceed the upper, so that side must be
    // at least 20 pixels, or 14 when bold.
    std::uniform_int_distribution<int> radius(side / 60 + 2, side / (bold ? 7 : 10));
    std::uniform_int_distribution<int> kind(0, 5), thickness(bold ? 2 : 1, bold ? 6 : 3);
    std::uniform_real_distribution<double> angle(0, 180), textScale(0.4, bold ? 2.2 : 1.2);
    for (int i = 0; i < shapes; ++i) {
        const cv::Scalar colour(tone(random), tone(random), tone(random));
        const cv::Point centre(x(random), y(random));
        const int r = radius(random);
        // About one shape in three is an outline; the others are filled.
        const int fill = random() % 3 == 0 ? thickness(random) : cv::FILLED;
        switch (kind(random)) {
        case 0:
            cv::circle(picture, centre, r, colour, fill, cv::LINE_AA);
            break;
        case 1:
            cv::rectangle(picture, cv::Rect(centre.x, centre.y, r, r * 2 / 3 + 2), colour, fill, cv::LINE_AA);
            break;
        case 2:
            cv::line(picture, centre, {x(random), y(random)}, colour, thickness(random), cv::LINE_AA);
            break;
        case 3:
            cv::ellipse(picture, centre, {r, r / 2 + 1}, angle(random), 0, 360, colour, fill, cv::LINE_AA);
            break;
        // Three to six corners, each offset from the centre by -r to r - 1 on both axes.
        case 4: {
            std::vector<cv::Point> polygon;
            for (int k = 0; k < 3 + int(random() % 4); ++k)
                polygon.emplace_back(centre.x + int(random() % (2 * r)) - r,
                                     centre.y + int(random() % (2 * r)) - r);
            cv::fillPoly(picture, std::vector<std::vector<cv::Point>>{polygon}, colour, cv::LINE_AA);
            break;
        }
        // Kind 5 lands here. The text scale is relative to a 480-pixel side, so a 960-pixel
        // picture gets letters twice as large.
        default:
            cv::putText(picture, kWords[random() % std::size(kWords)], centre, int(random() % 8),
                        textScale(random) * side / 480.0, colour, thickness(random), cv::LINE_AA);
            break;
        }
    }
}

} // namespace

cv::Mat SyntheticScenery::Clutter(cv::Size size, std::uint32_t seed) {
    std::mt19937 random(seed * 2654435761u + 17);
    cv::Mat picture(size, CV_8UC3);
    // A soft two-colour gradient, then many small low-contrast things on top.
    const cv::Vec3b a(random() % 120 + 60, random() % 120 + 60, random() % 120 + 60);
    const cv::Vec3b b(random() % 120 + 60, random() % 120 + 60, random() % 120 + 60);
    for (int row = 0; row < size.height; ++row) {
        // Runs from 0 on the top row to 1 on the bottom one; the max avoids dividing by zero when
        // there is a single row. Halfway, channel values 60 and 180 blend to 120.
        const double t = double(row) / std::max(1, size.height - 1);
        const cv::Vec3b c(cv::saturate_cast<uchar>(a[0] * (1 - t) + b[0] * t),
                          cv::saturate_cast<uchar>(a[1] * (1 - t) + b[1] * t),
                          cv::saturate_cast<uchar>(a[2] * (1 - t) + b[2] * t));
        picture.row(row).setTo(cv::Scalar(c[0], c[1], c[2]));
    }
    Scatter(picture, random, 160, 30, 220, false);
    // Blurring comes after the shapes so that their edges are softened along with the gradient.
    cv::GaussianBlur(picture, picture, cv::Size(3, 3), 0.8);
    return picture;
}

cv::Mat SyntheticScenery::Marker(cv::Size size, std::uint32_t seed) {
    std::mt19937 random(seed * 40503u + 0x9e3779b9u);
    cv::Mat picture(size, CV_8UC3, cv::Scalar(200 + random() % 56, 200 + random() % 56, 200 + random() % 56));
    Scatter(picture, random, 70, 0, 200, true);
    // Drawn last so that no shape covers the frame. The line is centred on the picture's edge, so
    // roughly its outer half is clipped; a width of 600 asks for a thickness of 10.
    cv::rectangle(picture, cv::Rect(0, 0, size.width, size.height), cv::Scalar(20, 20, 20),
                  std::max(2, size.width / 60));
    return picture;
}

std::array<cv::Point2f, 4> SyntheticScenery::ProjectCorners(cv::Size picture, double widthMetres,
                                                            const MarkerPose& pose,
                                                            const CameraIntrinsics& intrinsics) {
    // The origin is the picture's centre, with y pointing down. A 400 by 200 picture 0.15 m wide
    // is 0.075 m high.
    const double w = widthMetres, h = widthMetres * picture.height / picture.width;
    const cv::Vec3d local[4] = {
        {-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
    std::array<cv::Point2f, 4> corners;
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = pose.rotation * local[i] + pose.translation;
        // The depth p[2] must be positive for a meaningful result. With fx 500 and cx 320, a point
        // 0.075 m to the right at 0.5 m depth lands at x = 395.
        corners[i] = cv::Point2f(static_cast<float>(intrinsics.fx * p[0] / p[2] + intrinsics.cx),
                                 static_cast<float>(intrinsics.fy * p[1] / p[2] + intrinsics.cy));
    }
    return corners;
}

void SyntheticScenery::DrawPicture(cv::Mat& frame, const cv::Mat& picture,
                                   const std::array<cv::Point2f, 4>& corners) {
    // Clockwise from the top left, matching ProjectCorners; another order would mirror or twist
    // the picture.
    const cv::Point2f source[4] = {{0, 0},
                                   {float(picture.cols), 0},
                                   {float(picture.cols), float(picture.rows)},
                                   {0, float(picture.rows)}};
    const cv::Mat H = cv::getPerspectiveTransform(source, corners.data());
    cv::Mat colour = picture;
    if (picture.channels() == 1) cv::cvtColor(picture, colour, cv::COLOR_GRAY2BGR);
    if (picture.channels() == 4) cv::cvtColor(picture, colour, cv::COLOR_BGRA2BGR);
    // The transparent border mode leaves pixels outside the warped picture as they were, which
    // keeps the background. The frame must already be three-channel like the source, or OpenCV
    // would reallocate it and lose that background.
    cv::warpPerspective(colour, frame, H, frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
}

MarkerPose SyntheticScenery::PoseFromAngles(double pitch, double yaw, double roll, cv::Vec3d translation) {
    const double k = std::numbers::pi / 180;
    cv::Matx33d rx, ry, rz;
    cv::Rodrigues(cv::Vec3d(pitch * k, 0, 0), rx);
    cv::Rodrigues(cv::Vec3d(0, yaw * k, 0), ry);
    cv::Rodrigues(cv::Vec3d(0, 0, roll * k), rz);
    MarkerPose pose;
    // Applied to a point from right to left: pitch first, then yaw, then roll, each about a fixed
    // camera axis. Changing the order changes the pose once more than one angle is non-zero.
    pose.rotation = rz * ry * rx;
    pose.translation = translation;
    return pose;
}

} // namespace Engine
