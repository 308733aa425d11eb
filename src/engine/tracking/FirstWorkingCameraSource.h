#pragma once

#include "engine/tracking/CameraSource.h"

#include <memory>
#include <vector>

namespace Engine {

// The first of several sources that opens: the default camera tries each webcam in turn and
// falls back on the synthetic scene. Trying means opening the devices, which is why this is
// decided in Open (on the capture thread) and not when the camera is chosen.
class FirstWorkingCameraSource : public CameraSource {
public:
    explicit FirstWorkingCameraSource(std::vector<std::unique_ptr<CameraSource>> candidates);

    // Every candidate's reason, "; "-separated, when none opens.
    Result<void> Open() override;
    bool Read(CameraFrame& frame) override;
    void Close() override;
    double FrameRate() const override;
    // The opened source's, else "first of: webcam /dev/video0, synthetic".
    std::string Description() const override;
    bool IsSelfPaced() const override;

private:
    std::vector<std::unique_ptr<CameraSource>> m_Candidates;
    CameraSource* m_Open = nullptr;
};

} // namespace Engine
