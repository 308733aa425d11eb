/*
 * Start settles the error text and the running flag together, and LatestFrame polls the source
 * only while running.
 */
#include "FakeCameraService.h"

namespace Engine {

bool FakeCameraService::Start() {
    ++m_Starts;
    m_Error = m_StartError;
    if (m_Error.empty() && m_Source && !m_Source->Open(m_Error) && m_Error.empty()) m_Error = "cannot open";
    m_Running = m_Error.empty();
    return m_Running;
}

CameraFramePtr FakeCameraService::LatestFrame() {
    if (m_Running && m_Source) {
        auto frame = std::make_shared<CameraFrame>();
        // A failed read keeps the previous frame.
        if (m_Source->Read(*frame)) m_Latest = std::move(frame);
    }
    return m_Latest;
}

} // namespace Engine
