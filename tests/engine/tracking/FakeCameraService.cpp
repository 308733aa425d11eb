/*
 * Start opens the source, if there is one, and LatestFrame reads from it while the service runs;
 * after a failed read or a Stop, the last frame kept comes back.
 */
#include "FakeCameraService.h"

namespace Engine {

bool FakeCameraService::Start() {
    ++m_Starts;
    m_Error = m_StartError;
    if (m_Error.empty() && m_Source)
        if (const auto opened = m_Source->Open(); !opened)
            m_Error = opened.error().empty() ? "cannot open" : opened.error();
    m_Running = m_Error.empty();
    return m_Running;
}

CameraFramePtr FakeCameraService::LatestFrame() {
    if (m_Running && m_Source) {
        auto frame = std::make_shared<CameraFrame>();
        if (m_Source->Read(*frame)) m_Latest = std::move(frame);
    }
    return m_Latest;
}

} // namespace Engine
