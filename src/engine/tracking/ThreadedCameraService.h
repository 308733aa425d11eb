#pragma once

#include "engine/tracking/CameraService.h"
#include "engine/tracking/CameraSource.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace Engine {

// The desktop camera service: a capture thread opens the source, then reads it (paced to its
// frame rate when it does not pace itself) and keeps only the newest frame, so a slow reader
// skips frames instead of falling behind. Start returns at once; a source that cannot be opened
// ends the thread with the reason in LastError, and IsRunning turns false.
class ThreadedCameraService : public CameraService {
public:
    explicit ThreadedCameraService(std::unique_ptr<CameraSource> source);
    ~ThreadedCameraService() override;

    bool Start() override;
    void Stop() override;
    bool IsRunning() const override { return m_Running; }
    CameraFramePtr LatestFrame() override;
    std::string Description() const override;
    std::string LastError() const override;

private:
    void Capture();

    std::unique_ptr<CameraSource> m_Source;
    std::thread m_Thread;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_StopRequested{false};
    mutable std::mutex m_Mutex;
    CameraFramePtr m_Latest;
    std::string m_Error;
};

} // namespace Engine
