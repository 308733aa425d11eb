/*
 * Serves webcam pictures as camera frames numbered from zero and stamped with seconds since
 * opening. Open loads the back end, opens the device and starts the clock; Read fills a frame from
 * the next picture; Close does nothing unless an Open succeeded.
 */
#include "engine/tracking/WebcamCameraSource.h"

#include <filesystem>

namespace Engine {

WebcamCameraSource::WebcamCameraSource(std::string device, int width, int height, std::string module)
    : m_Device(std::move(device)), m_Width(width), m_Height(height),
      m_Webcam(std::move(module), "ZentrelCreateWebcamDevice", "The webcam cannot be used") {}

WebcamCameraSource::~WebcamCameraSource() {
    Close();
}

Result<void> WebcamCameraSource::Open() {
    // Closing first lets an open source be opened again, with its frame numbers starting over.
    Close();
    m_Index = 0;
    WebcamDevice* webcam = m_Webcam.Load();
    if (!webcam) return Failure{m_Device + ": " + m_Webcam.unavailable()};
    if (auto opened = webcam->Open(m_Device, m_Width, m_Height); !opened) return opened;
    m_Open = true;
    m_Start = std::chrono::steady_clock::now();
    return {};
}

bool WebcamCameraSource::Read(CameraFrame& frame) {
    if (!m_Open || !m_Webcam->Read(m_Bgr)) return false;
    // Taken after the waiting read, so the stamp marks when the picture arrived.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    FillFrame(frame, m_Bgr, m_Index++, seconds);
    return true;
}

void WebcamCameraSource::Close() {
    if (!m_Open) return;
    m_Webcam->Close();
    m_Open = false;
}

std::vector<std::string> WebcamCameraSource::DeviceNodes() {
    std::vector<std::string> nodes;
    for (int i = 0; i < 10; ++i) {
        const std::string device = "/dev/video" + std::to_string(i);
        // With an error code, a node that is missing or cannot be examined is left out instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_character_file(device, ec)) nodes.push_back(device);
    }
    return nodes;
}

} // namespace Engine
