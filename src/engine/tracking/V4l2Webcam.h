#pragma once

#include "engine/tracking/WebcamDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

// A V4L2 video device (/dev/videoN) read through libv4l2, which converts whatever the camera
// sends (YUYV, MJPEG, ...) into BGR for us.
class V4l2Webcam : public WebcamDevice {
public:
    V4l2Webcam() = default;
    ~V4l2Webcam() override;
    V4l2Webcam(const V4l2Webcam&) = delete;
    V4l2Webcam& operator=(const V4l2Webcam&) = delete;

    Result<void> Open(const std::string& device, int width, int height) override;
    bool Read(cv::Mat& bgr) override;
    void Close() override;
    double FrameRate() const override { return m_FrameRate; }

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
    double m_FrameRate = 30;
    int m_Fd = -1;
    bool m_Wrapped = false; // handed to libv4l2, which then closes it
    std::vector<Buffer> m_Buffers;
    bool m_Streaming = false;
    int m_FrameWidth = 0;
    int m_FrameHeight = 0;
    int m_Stride = 0;
    bool m_Rgb = false; // RGB24 rather than BGR24
};

} // namespace Engine
