#pragma once

#include "engine/tracking/MarkerRecognizer.h"

#include <memory>
#include <optional>

namespace Engine {

// Follows one camera stream: searches with the recogniser until a marker is found, then follows
// that marker from frame to frame with optical flow, which costs a fraction of a search, and goes
// back to searching once it is lost. One tracker per stream, fed one frame at a time (from a job
// is fine); the recogniser it shares may be changed meanwhile.
class MarkerTracker {
public:
    explicit MarkerTracker(std::shared_ptr<const MarkerRecognizer> recognizer);

    std::optional<MarkerDetection> Process(const cv::Mat& frame, const CameraIntrinsics& intrinsics);
    void Reset();
    bool IsTracking() const { return m_Current.has_value(); }

private:
    bool Follow(const cv::Mat& grey, const CameraIntrinsics& intrinsics);
    void Seed(const cv::Mat& grey);

    std::shared_ptr<const MarkerRecognizer> m_Recognizer;
    std::optional<MarkerDetection> m_Current;
    cv::Mat m_PreviousGrey;
    std::vector<cv::Point2f> m_Points; // in the previous frame
    int m_FramesSinceSearch = 0;
};

} // namespace Engine
