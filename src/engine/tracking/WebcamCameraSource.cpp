/*
 * Opens a V4L2 device and hands out its frames with a running index and a time in seconds since
 * opening. Open must succeed before Read can deliver, and it restarts both the index and the
 * clock, while Close releases the device. OpenCV exceptions are caught here and reported as a
 * false result.
 */
#include "engine/tracking/WebcamCameraSource.h"

#include <opencv2/core/utility.hpp>

#include <filesystem>

namespace Engine {

WebcamCameraSource::WebcamCameraSource(std::string device, int width, int height)
    : m_Device(std::move(device)), m_Width(width), m_Height(height) {}

bool WebcamCameraSource::Open(std::string& error) {
    try {
        if (!m_Capture.open(m_Device, cv::CAP_V4L2)) {
            error = "cannot open " + m_Device + " as a V4L2 capture device";
            return false;
        }
        m_Capture.set(cv::CAP_PROP_FRAME_WIDTH, m_Width);
        m_Capture.set(cv::CAP_PROP_FRAME_HEIGHT, m_Height);
        const double fps = m_Capture.get(cv::CAP_PROP_FPS);
        // Keeps the previous rate, 30 at first, when the driver reports 0 or something
        // implausible.
        if (fps > 1 && fps < 241) m_FrameRate = fps;
    } catch (const cv::Exception& e) {
        error = e.what();
        return false;
    }
    m_Index = 0;
    m_StartTicks = static_cast<double>(cv::getTickCount());
    return true;
}

bool WebcamCameraSource::Read(CameraFrame& frame) {
    try {
        if (!m_Capture.isOpened() || !m_Capture.read(m_Bgr) || m_Bgr.empty()) return false;
    } catch (const cv::Exception&) {
        return false;
    }
    // The clock is read after the capture returns, so the time marks the frame's arrival and
    // includes any wait for it.
    const double seconds = (static_cast<double>(cv::getTickCount()) - m_StartTicks) / cv::getTickFrequency();
    // The index advances just for delivered frames, so a failed read leaves no gap.
    FillFrame(frame, m_Bgr, m_Index++, seconds);
    return true;
}

void WebcamCameraSource::Close() {
    m_Capture.release();
}

std::optional<std::string> WebcamCameraSource::FindFirst() {
    for (int i = 0; i < 10; ++i) {
        const std::string device = "/dev/video" + std::to_string(i);
        std::error_code ec;
        // The error_code overload keeps a failed lookup from throwing.
        if (!std::filesystem::exists(device, ec)) continue;
        try {
            cv::VideoCapture probe(device, cv::CAP_V4L2);
            // Existing is not enough, the node must also open for capture. The probe releases the
            // device on leaving this scope, so the caller can open it afterwards.
            if (probe.isOpened()) return device;
        } catch (const cv::Exception&) {
        }
    }
    return std::nullopt;
}

} // namespace Engine
