#pragma once

#include "engine/tracking/CameraSource.h"

#include <opencv2/videoio.hpp>

namespace Engine {

// A recorded video, played in a loop, or a still picture shown as an endless feed.
class FileCameraSource : public CameraSource {
public:
    explicit FileCameraSource(std::string path);

    bool Open(std::string& error) override;
    bool Read(CameraFrame& frame) override;
    void Close() override;
    double FrameRate() const override { return m_FrameRate; }
    std::string Description() const override { return "file " + m_Path; }

private:
    std::string m_Path;
    double m_FrameRate = 30;
    cv::Mat m_Still; // set for a picture
    cv::VideoCapture m_Video;
    cv::Mat m_Bgr;
    std::uint64_t m_Index = 0;
};

} // namespace Engine
