#pragma once

#include "engine/tracking/CameraService.h"
#include "engine/tracking/CameraSource.h"

#include <memory>

namespace Engine {

// The camera service for tests: no thread and no clock. With a source, every LatestFrame call
// reads the source's next frame, so a test stepping the engine sees one new frame per poll; without
// one, it returns whatever the test pushed last.
class FakeCameraService : public CameraService {
public:
    FakeCameraService() = default;
    explicit FakeCameraService(std::unique_ptr<CameraSource> source) : m_Source(std::move(source)) {}

    void PushFrame(CameraFrame frame) { m_Latest = std::make_shared<const CameraFrame>(std::move(frame)); }
    // Makes Start fail with this text, as a missing device would.
    void FailStartWith(std::string error) { m_StartError = std::move(error); }
    CameraSource* source() const { return m_Source.get(); }
    int startCount() const { return m_Starts; }

    bool Start() override;
    void Stop() override { m_Running = false; }
    bool IsRunning() const override { return m_Running; }
    CameraFramePtr LatestFrame() override;
    std::string Description() const override { return m_Source ? m_Source->Description() : "fake"; }
    std::string LastError() const override { return m_Error; }

private:
    std::unique_ptr<CameraSource> m_Source;
    CameraFramePtr m_Latest;
    bool m_Running = false;
    std::string m_StartError;
    std::string m_Error;
    int m_Starts = 0;
};

} // namespace Engine
