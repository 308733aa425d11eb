#include "engine/tracking/SyntheticCameraSource.h"

#include "engine/tracking/SyntheticScenery.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace Engine {

SyntheticCameraSource::SyntheticCameraSource(cv::Mat picture, double widthMetres, cv::Size frameSize,
                                             std::uint32_t seed)
    : m_Picture(std::move(picture)), m_WidthMetres(widthMetres > 0 ? widthMetres : 0.15),
      m_FrameSize(frameSize) {
    m_Background = SyntheticScenery::Clutter(m_FrameSize, seed);
}

std::unique_ptr<SyntheticCameraSource>
SyntheticCameraSource::FromRgba(int width, int height, const std::uint8_t* rgba, double widthMetres) {
    cv::Mat bgr;
    if (width > 0 && height > 0 && rgba) {
        const cv::Mat view(height, width, CV_8UC4, const_cast<std::uint8_t*>(rgba));
        cv::cvtColor(view, bgr, cv::COLOR_RGBA2BGR);
    }
    return std::make_unique<SyntheticCameraSource>(bgr, widthMetres);
}

Result<void> SyntheticCameraSource::Open() {
    if (m_FrameSize.width <= 0 || m_FrameSize.height <= 0)
        return Failure{"the synthetic camera needs a frame size"};
    m_Index = 0;
    return {};
}

MarkerPose SyntheticCameraSource::PoseAt(double t) const {
    // Close enough that the picture fills about half the frame's width, and always seen from the
    // front: the slow sines never line up into a grazing view.
    const CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(m_FrameSize.width, m_FrameSize.height);
    const double distance = k.fx * m_WidthMetres / (0.45 * m_FrameSize.width);
    const cv::Vec3d translation(0.10 * distance * std::sin(0.31 * t),
                                0.08 * distance * std::sin(0.41 * t + 0.5),
                                distance * (1.0 + 0.12 * std::sin(0.19 * t)));
    return SyntheticScenery::PoseFromAngles(18 * std::sin(0.37 * t + 1), 22 * std::sin(0.5 * t),
                                            12 * std::sin(0.23 * t), translation);
}

bool SyntheticCameraSource::Read(CameraFrame& frame) {
    const double seconds = static_cast<double>(m_Index) / FrameRate();
    cv::Mat bgr = m_Background.clone();
    const CameraIntrinsics k = IntrinsicsFor(m_FrameSize.width, m_FrameSize.height);
    if (!m_Picture.empty()) {
        m_LastPose = PoseAt(seconds);
        // The scene is drawn with the intrinsics the frame reports, so a calibration file given
        // to this source changes the picture the same way it changes the pose estimate.
        m_LastCorners = SyntheticScenery::ProjectCorners(m_Picture.size(), m_WidthMetres, m_LastPose, k);
        SyntheticScenery::DrawPicture(bgr, m_Picture, m_LastCorners);
    }
    FillFrame(frame, bgr, m_Index++, seconds);
    return true;
}

} // namespace Engine
