#pragma once

#include "engine/tracking/CameraFrame.h"

#include <memory>
#include <string>

namespace Engine {

// The camera as a device service: started and stopped by whoever needs pictures, read without
// waiting. The frame loop polls LatestFrame each frame and compares `index` to see a new one.
class CameraService {
public:
    virtual ~CameraService() = default;

    // False with LastError() set when the camera cannot be started. A service that opens its
    // device in the background may also return true and fail later: IsRunning() then turns
    // false with LastError() set.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    // The newest frame, or null before the first one; never blocks.
    virtual CameraFramePtr LatestFrame() = 0;
    virtual std::string Description() const = 0;
    virtual std::string LastError() const = 0;

    // The engine's default camera when nothing else was installed: the first webcam that opens,
    // else the synthetic scene (with no marker in it, as no picture was named).
    static std::unique_ptr<CameraService> CreateDesktop();
};

} // namespace Engine
