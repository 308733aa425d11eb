/*
 * Shared helpers that turn a decoded picture into a CameraFrame. Both fill functions make the RGBA
 * and grey forms, then ask IntrinsicsFor for the camera model, which is kept until the frame size
 * changes.
 */
#include "engine/tracking/CameraSource.h"

#include "engine/core/Log.h"

#include <opencv2/imgproc.hpp>

namespace Engine {

CameraIntrinsics CameraSource::IntrinsicsFor(int width, int height) {
    // Called for each frame, so the kept result saves reading the calibration file every time.
    if (m_Cached.IsValid() && m_Cached.width == width && m_Cached.height == height) return m_Cached;
    if (!m_CalibrationFile.empty()) {
        const auto calibrated = CameraIntrinsics::FromCalibrationFile(m_CalibrationFile, width, height);
        m_Cached = calibrated ? *calibrated : CameraIntrinsics{};
        if (m_Cached.IsValid()) return m_Cached;
        // Warns once per source, even if later size changes make the file fail again.
        if (!m_CalibrationReported) {
            Log::Warning("Camera calibration not used, {0}; estimating from the field of view",
                         calibrated.error());
            m_CalibrationReported = true;
        }
    }
    m_Cached = CameraIntrinsics::FromFieldOfView(width, height, m_FieldOfView);
    return m_Cached;
}

void CameraSource::FillFrame(CameraFrame& frame, const cv::Mat& bgr, std::uint64_t index, double seconds) {
    frame.width = bgr.cols;
    frame.height = bgr.rows;
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    // cvtColor has just allocated this matrix, so its rows are contiguous and can be copied as one
    // block.
    frame.rgba.assign(rgba.data, rgba.data + rgba.total() * rgba.elemSize());
    cv::cvtColor(bgr, frame.grey, cv::COLOR_BGR2GRAY);
    frame.intrinsics = IntrinsicsFor(bgr.cols, bgr.rows);
    frame.index = index;
    frame.seconds = seconds;
}

void CameraSource::FillFrameFromRgba(CameraFrame& frame, int width, int height, const std::uint8_t* rgba,
                                     std::uint64_t index, double seconds) {
    frame.width = width;
    frame.height = height;
    // Widened before multiplying, so the byte count is not computed in int.
    frame.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    // The matrix only wraps the frame's own RGBA copy, so it must come after the assign. The grey
    // result has its own memory.
    cv::cvtColor(cv::Mat(height, width, CV_8UC4, frame.rgba.data()), frame.grey, cv::COLOR_RGBA2GRAY);
    frame.intrinsics = IntrinsicsFor(width, height);
    frame.index = index;
    frame.seconds = seconds;
}

} // namespace Engine
