#pragma once

#include "engine/core/Result.h"

#include "engine/tracking/CameraFrame.h"

#include <string>

namespace Engine {

// Where camera frames come from: a webcam, a file, a synthetic scene. Read blocks until the next
// frame (a webcam paces itself); callers that must not wait use a CameraService.
class CameraSource {
public:
    virtual ~CameraSource() = default;
    CameraSource() = default;
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    // Fails, saying why, when the device or file cannot give frames.
    virtual Result<void> Open() = 0;
    // The next frame; false at the end of a source that ends, or on a device error.
    virtual bool Read(CameraFrame& frame) = 0;
    virtual void Close() = 0;
    // Frames a second the source is meant to be played at.
    virtual double FrameRate() const = 0;
    // For the log: "webcam /dev/video0", "file sample.mp4", "synthetic".
    virtual std::string Description() const = 0;
    // True for a live device, whose Read waits for the next frame by itself; a file or a synthetic
    // scene gives frames as fast as asked and is paced to FrameRate by its service.
    virtual bool IsSelfPaced() const { return false; }

    // Calibration file to use instead of the field-of-view estimate; takes effect at Open.
    void SetCalibrationFile(std::string path) { m_CalibrationFile = std::move(path); }
    void SetFieldOfView(double horizontalDegrees) { m_FieldOfView = horizontalDegrees; }

protected:
    // Intrinsics for frames of this size, from the calibration file when one was given.
    CameraIntrinsics IntrinsicsFor(int width, int height);
    // Fills `frame` from a BGR picture: RGBA and grey copies, intrinsics, index and time.
    void FillFrame(CameraFrame& frame, const cv::Mat& bgr, std::uint64_t index, double seconds);
    // The same from RGBA8 rows, as decoded pictures and videos come.
    void FillFrameFromRgba(CameraFrame& frame, int width, int height, const std::uint8_t* rgba,
                           std::uint64_t index, double seconds);

private:
    std::string m_CalibrationFile;
    double m_FieldOfView = 60.0;
    CameraIntrinsics m_Cached;
    bool m_CalibrationReported = false;
};

} // namespace Engine
