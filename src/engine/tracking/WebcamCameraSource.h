#pragma once

#include "engine/tracking/CameraSource.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace Engine {

// A V4L2 video device (/dev/videoN) read through libv4l2, which converts whatever the camera
// sends (YUYV, MJPEG, ...) into BGR for us. Open may take a while on some cameras (they power
// up, negotiate, allocate buffers): it is called on the capture thread, never the main one.
class WebcamCameraSource : public CameraSource {
public:
    explicit WebcamCameraSource(std::string device, int width = 640, int height = 480);
    ~WebcamCameraSource() override;

    Result<void> Open() override;
    bool Read(CameraFrame& frame) override;
    void Close() override;
    double FrameRate() const override { return m_FrameRate; }
    std::string Description() const override { return "webcam " + m_Device; }
    bool IsSelfPaced() const override { return true; }

    // The video device nodes that exist, /dev/video0 to /dev/video9 in order. Only looks at the
    // file system: which of them really is a camera is found out when one is opened.
    static std::vector<std::string> DeviceNodes();

private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    // Closes what was opened so far and says why, from `what` failing with errno `code`.
    Failure Fail(const std::string& what, int code);
    // Closes what was opened so far and gives `why`.
    Failure Refuse(std::string why);
    // Waits for the next buffer and copies it out; `bgr` is left empty for a damaged one.
    bool DequeueInto(cv::Mat& bgr);

    std::string m_Device;
    int m_Width;
    int m_Height;
    double m_FrameRate = 30;
    int m_Fd = -1;
    bool m_Wrapped = false; // handed to libv4l2, which then closes it
    std::vector<Buffer> m_Buffers;
    bool m_Streaming = false;
    int m_FrameWidth = 0;
    int m_FrameHeight = 0;
    int m_Stride = 0;
    bool m_Rgb = false; // RGB24 rather than BGR24
    cv::Mat m_Bgr;
    std::uint64_t m_Index = 0;
    std::chrono::steady_clock::time_point m_Start;
};

} // namespace Engine
