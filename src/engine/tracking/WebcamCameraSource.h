#pragma once

#include "engine/core/LazyBackEnd.h"
#include "engine/tracking/CameraSource.h"
#include "engine/tracking/WebcamDevice.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace Engine {

// A webcam (/dev/videoN). The device is read in a back-end module (libv4l2 and the libraries it
// brings), loaded on the first `Open`, so a run that films nothing never loads them. Open may take
// a while on some cameras (they power up, negotiate, allocate buffers): it is called on the
// capture thread, never the main one.
class WebcamCameraSource : public CameraSource {
public:
    // `module` is the back-end module's name (tests point it at one that does not exist).
    explicit WebcamCameraSource(std::string device, int width = 640, int height = 480,
                                std::string module = "camera-v4l2");
    ~WebcamCameraSource() override;

    Result<void> Open() override;
    bool Read(CameraFrame& frame) override;
    void Close() override;
    double FrameRate() const override { return m_Webcam ? m_Webcam->FrameRate() : 30; }
    std::string Description() const override { return "webcam " + m_Device; }
    bool IsSelfPaced() const override { return true; }

    // The video device nodes that exist, /dev/video0 to /dev/video9 in order. Only looks at the
    // file system: which of them really is a camera is found out when one is opened.
    static std::vector<std::string> DeviceNodes();

private:
    std::string m_Device;
    int m_Width;
    int m_Height;
    LazyBackEnd<WebcamDevice> m_Webcam;
    bool m_Open = false;
    cv::Mat m_Bgr;
    std::uint64_t m_Index = 0;
    std::chrono::steady_clock::time_point m_Start;
};

} // namespace Engine
