/*
 * Presents a file on disk as if it were a camera. Open settles whether it is a still or a video,
 * and Read then gives FillFrame either the same picture again or the next decoded frame, with a
 * running index. The time of a frame comes from that index and the frame rate, not from the
 * video's own clock.
 */
#include "engine/tracking/FileCameraSource.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace Engine {

FileCameraSource::FileCameraSource(std::string path) : m_Path(std::move(path)) {}

bool FileCameraSource::Open(std::string& error) {
    m_Index = 0;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_Path, ec)) {
        error = m_Path + " is not a file";
        return false;
    }
    try {
        if (cv::haveImageReader(m_Path)) {
            m_Still = cv::imread(m_Path, cv::IMREAD_COLOR);
            if (!m_Still.empty()) return true;
        }
        if (m_Video.open(m_Path, cv::CAP_FFMPEG)) {
            const double fps = m_Video.get(cv::CAP_PROP_FPS);
            // A rate outside this range, or NaN, leaves the previous one in place, so Read has a
            // usable divisor.
            if (fps > 1 && fps < 241) m_FrameRate = fps;
            return true;
        }
    } catch (const cv::Exception& e) {
        error = m_Path + ": " + e.what();
        return false;
    }
    error = m_Path + " is neither a picture nor a video that can be read";
    return false;
}

bool FileCameraSource::Read(CameraFrame& frame) {
    // At 30 frames a second, index 45 gives 1.5 s. The index keeps counting when the video loops,
    // so time does not jump back there.
    const double seconds = static_cast<double>(m_Index) / m_FrameRate;
    if (!m_Still.empty()) {
        FillFrame(frame, m_Still, m_Index++, seconds);
        return true;
    }
    try {
        if (!m_Video.isOpened()) return false;
        if (!m_Video.read(m_Bgr) || m_Bgr.empty()) {
            // Loop, so a short clip keeps the scanner fed.
            m_Video.set(cv::CAP_PROP_POS_FRAMES, 0);
            if (!m_Video.read(m_Bgr) || m_Bgr.empty()) return false;
        }
    } catch (const cv::Exception&) {
        return false;
    }
    FillFrame(frame, m_Bgr, m_Index++, seconds);
    return true;
}

void FileCameraSource::Close() {
    m_Video.release();
    m_Still.release();
}

} // namespace Engine
