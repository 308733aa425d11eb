#include "engine/tracking/FirstWorkingCameraSource.h"

#include "engine/core/Log.h"

namespace Engine {

FirstWorkingCameraSource::FirstWorkingCameraSource(std::vector<std::unique_ptr<CameraSource>> candidates)
    : m_Candidates(std::move(candidates)) {}

Result<void> FirstWorkingCameraSource::Open() {
    Close();
    std::string reasons;
    for (const auto& candidate : m_Candidates) {
        const auto opened = candidate->Open();
        if (opened) {
            // Only worth a line when something was passed over: a webcam that is there but
            // does not work is what a user would want to know about.
            if (!reasons.empty()) Log::Info("Camera: passed over {0}", reasons);
            m_Open = candidate.get();
            return {};
        }
        reasons += (reasons.empty() ? "" : "; ") + opened.error();
    }
    return Failure{reasons.empty() ? "no camera source" : reasons};
}

bool FirstWorkingCameraSource::Read(CameraFrame& frame) {
    if (!m_Open || !m_Open->Read(frame)) return false;
    // The calibration was given to this source, not to the one that opened.
    frame.intrinsics = IntrinsicsFor(frame.width, frame.height);
    return true;
}

void FirstWorkingCameraSource::Close() {
    if (m_Open) m_Open->Close();
    m_Open = nullptr;
}

double FirstWorkingCameraSource::FrameRate() const {
    return m_Open ? m_Open->FrameRate() : 30;
}

std::string FirstWorkingCameraSource::Description() const {
    if (m_Open) return m_Open->Description();
    std::string list;
    for (const auto& candidate : m_Candidates)
        list += (list.empty() ? "" : ", ") + candidate->Description();
    return "first of: " + list;
}

bool FirstWorkingCameraSource::IsSelfPaced() const {
    return m_Open && m_Open->IsSelfPaced();
}

} // namespace Engine
