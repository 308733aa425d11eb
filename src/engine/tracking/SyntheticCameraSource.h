#pragma once

#include "engine/tracking/CameraSource.h"
#include "engine/tracking/MarkerDetection.h"

#include <array>

namespace Engine {

// A camera that films one marker picture, printed `widthMetres` wide, as a hand would hold a
// phone over it: slowly drifting, tilting and turning in front of a cluttered table. Frames are a
// pure function of their index, so a test sees the same scene on every run; the true corners and
// pose of the last frame are kept for comparison.
class SyntheticCameraSource : public CameraSource {
public:
    // `picture` is BGR, BGRA or grey; an empty one films the background alone.
    explicit SyntheticCameraSource(cv::Mat picture, double widthMetres = 0.15,
                                   cv::Size frameSize = {640, 480}, std::uint32_t seed = 7);
    // The same from an RGBA8 picture such as a decoded texture's pixels.
    static std::unique_ptr<SyntheticCameraSource> FromRgba(int width, int height, const std::uint8_t* rgba,
                                                           double widthMetres = 0.15);

    Result<void> Open() override;
    bool Read(CameraFrame& frame) override;
    void Close() override {}
    double FrameRate() const override { return 30; }
    std::string Description() const override { return "synthetic"; }

    // The pose at `seconds` into the feed.
    MarkerPose PoseAt(double seconds) const;
    const std::array<cv::Point2f, 4>& LastCorners() const { return m_LastCorners; }
    const MarkerPose& LastPose() const { return m_LastPose; }
    bool IsMarkerVisible() const { return !m_Picture.empty(); }

private:
    cv::Mat m_Picture;
    double m_WidthMetres;
    cv::Size m_FrameSize;
    cv::Mat m_Background;
    std::uint64_t m_Index = 0;
    std::array<cv::Point2f, 4> m_LastCorners{};
    MarkerPose m_LastPose;
};

} // namespace Engine
