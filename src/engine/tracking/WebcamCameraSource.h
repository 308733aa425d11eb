#pragma once

#include "engine/tracking/CameraSource.h"

#include <opencv2/videoio.hpp>

#include <optional>

namespace Engine {

// A V4L2 video device (/dev/videoN) through OpenCV's capture.
class WebcamCameraSource : public CameraSource {
public:
    explicit WebcamCameraSource(std::string device, int width = 640, int height = 480);

    bool Open(std::string& error) override;
    bool Read(CameraFrame& frame) override;
    void Close() override;
    double FrameRate() const override { return m_FrameRate; }
    std::string Description() const override { return "webcam " + m_Device; }
    bool IsSelfPaced() const override { return true; }

    // The first /dev/video0../dev/video9 that opens as a capture device, if any.
    static std::optional<std::string> FindFirst();

private:
    std::string m_Device;
    int m_Width;
    int m_Height;
    double m_FrameRate = 30;
    cv::VideoCapture m_Capture;
    cv::Mat m_Bgr;
    std::uint64_t m_Index = 0;
    double m_StartTicks = 0;
};

} // namespace Engine
