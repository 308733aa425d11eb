#include "engine/tracking/MarkerTracker.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace Engine {

namespace {

constexpr int kMinTrackedPoints = 12;
constexpr int kReseedBelow = 40;
constexpr int kReanchorEvery = 30; // frames between checks against the reference itself

cv::Mat ToGrey(const cv::Mat& picture) {
    if (picture.empty() || picture.channels() == 1) return picture.clone();
    cv::Mat grey;
    cv::cvtColor(picture, grey, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

} // namespace

MarkerTracker::MarkerTracker(std::shared_ptr<const MarkerRecognizer> recognizer)
    : m_Recognizer(std::move(recognizer)) {}

void MarkerTracker::Reset() {
    m_Current.reset();
    m_Points.clear();
    m_PreviousGrey.release();
    m_FramesSinceSearch = 0;
}

std::optional<MarkerDetection> MarkerTracker::Process(const cv::Mat& frame,
                                                      const CameraIntrinsics& intrinsics) {
    cv::Mat grey = ToGrey(frame);
    if (grey.empty()) return std::nullopt;
    // A marker removed from the library, or a camera that changed size, ends the follow.
    if (m_Current && (!m_Recognizer->Contains(m_Current->id) || grey.size() != m_PreviousGrey.size()))
        Reset();

    bool followed = false;
    if (m_Current) {
        followed = Follow(grey, intrinsics);
        if (followed && ++m_FramesSinceSearch >= kReanchorEvery) {
            // Optical flow drifts a little every frame; matching against the marker alone pulls the
            // outline back onto the picture, at a fraction of a full search.
            if (auto anchored = m_Recognizer->Locate(m_Current->id, grey, intrinsics)) {
                m_Current = std::move(anchored);
                m_Current->tracked = true;
                Seed(grey);
            }
            m_FramesSinceSearch = 0;
        }
        if (!followed) Reset();
    }
    if (!followed) {
        m_Current = m_Recognizer->Recognize(grey, intrinsics);
        if (m_Current) {
            m_FramesSinceSearch = 0;
            Seed(grey);
        }
    }
    m_PreviousGrey = grey;
    return m_Current;
}

void MarkerTracker::Seed(const cv::Mat& grey) {
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8UC1);
    std::vector<cv::Point> quad;
    const cv::Point2f centre =
        (m_Current->corners[0] + m_Current->corners[1] + m_Current->corners[2] + m_Current->corners[3]) *
        0.25f;
    // A little inside the outline, so no point sits on the background next to the picture's edge.
    for (const auto& c : m_Current->corners)
        quad.push_back(centre + (c - centre) * 0.9f);
    cv::fillConvexPoly(mask, quad, cv::Scalar(255));
    m_Points.clear();
    cv::goodFeaturesToTrack(grey, m_Points, 150, 0.01, 6, mask, 5);
}

bool MarkerTracker::Follow(const cv::Mat& grey, const CameraIntrinsics& intrinsics) {
    if (m_Points.size() < static_cast<std::size_t>(kMinTrackedPoints)) return false;
    std::vector<cv::Point2f> next, back;
    std::vector<unsigned char> status, backStatus;
    std::vector<float> error;
    const cv::Size window(21, 21);
    cv::calcOpticalFlowPyrLK(m_PreviousGrey, grey, m_Points, next, status, error, window, 3);
    cv::calcOpticalFlowPyrLK(grey, m_PreviousGrey, next, back, backStatus, error, window, 3);
    std::vector<cv::Point2f> from, to;
    for (std::size_t i = 0; i < m_Points.size(); ++i) {
        // Keep a point only when flowing it back lands where it started.
        if (!status[i] || !backStatus[i]) continue;
        const cv::Point2f d = back[i] - m_Points[i];
        if (d.x * d.x + d.y * d.y > 1.0f) continue;
        from.push_back(m_Points[i]);
        to.push_back(next[i]);
    }
    if (from.size() < static_cast<std::size_t>(kMinTrackedPoints)) return false;
    std::vector<unsigned char> mask;
    const cv::Mat step = cv::findHomography(from, to, cv::RANSAC, 2.0, mask);
    if (step.empty()) return false;
    std::vector<cv::Point2f> kept;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) kept.push_back(to[i]);
    if (kept.size() < static_cast<std::size_t>(kMinTrackedPoints) || kept.size() * 2 < from.size())
        return false;

    MarkerDetection moved = *m_Current;
    moved.homography = cv::Matx33d(step) * m_Current->homography;
    moved.inliers = static_cast<int>(kept.size());
    moved.tracked = true;
    if (!MarkerRecognizer::CompleteDetection(moved, intrinsics, grey.size())) return false;
    // Once the outline has left the frame almost entirely there is nothing left to follow.
    const cv::Rect2f bounds(0, 0, static_cast<float>(grey.cols), static_cast<float>(grey.rows));
    int inside = 0;
    for (const auto& c : moved.corners)
        inside += bounds.contains(c) ? 1 : 0;
    const cv::Point2f centre = (moved.corners[0] + moved.corners[2]) * 0.5f;
    if (inside == 0 && !bounds.contains(centre)) return false;

    m_Current = std::move(moved);
    m_Points = std::move(kept);
    if (m_Points.size() < static_cast<std::size_t>(kReseedBelow)) Seed(grey);
    return true;
}

} // namespace Engine
