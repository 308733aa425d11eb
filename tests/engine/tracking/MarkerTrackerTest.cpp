/*
 * Checks a marker tracker against a synthetic camera that knows the true corners and pose of the
 * frame it last gave. Each test fills a recognizer with generated pictures, opens a camera showing
 * one of them and feeds its frames to a single tracker. The tracker keeps state between calls, so
 * a result depends on the frames before it.
 */
#include "engine/tracking/MarkerTracker.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/SyntheticScenery.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

std::shared_ptr<MarkerRecognizer> Library(int count) {
    static VocabularyPtr vocabulary = MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR).value();
    auto recognizer = std::make_shared<MarkerRecognizer>(vocabulary);
    // Picture i is generated with number 200 + i, so a camera showing 205 must be reported as
    // "p5".
    for (int i = 0; i < count; ++i)
        recognizer->AddReference("p" + std::to_string(i), SyntheticScenery::Marker({400, 300}, 200 + i),
                                 0.15);
    return recognizer;
}

// Takes the largest of the four distances, so one bad corner is not averaged away; corners are
// paired by index.
double WorstCornerError(const MarkerDetection& found, const std::array<cv::Point2f, 4>& truth) {
    double worst = 0;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, cv::norm(found.corners[i] - truth[i]));
    return worst;
}

} // namespace

TEST(MarkerTracker, FindsOnceThenFollowsTheMovingMarkerFrameByFrame) {
    auto library = Library(12);
    SyntheticCameraSource camera(SyntheticScenery::Marker({400, 300}, 205));
    ASSERT_TRUE(camera.Open());
    MarkerTracker tracker(library);
    CameraFrame frame;
    int followed = 0;
    double worst = 0;
    // Three seconds of feed: the marker drifts and tilts all the while.
    for (int i = 0; i < 90; ++i) {
        ASSERT_TRUE(camera.Read(frame));
        const auto found = tracker.Process(frame.grey, frame.intrinsics);
        ASSERT_TRUE(found) << "frame " << i;
        EXPECT_EQ(found->id, "p5");
        if (i == 0) {
            EXPECT_FALSE(found->tracked);
        }
        followed += found->tracked;
        worst = std::max(worst, WorstCornerError(*found, camera.LastCorners()));
        // The pose follows too: the marker's centre in camera space.
        EXPECT_LT(cv::norm(found->pose.translation - camera.LastPose().translation), 0.015) << "frame " << i;
    }
    // Frame 0 has to be a search, so 89 is the most possible and 85 leaves room for four more
    // searches.
    EXPECT_GE(followed, 85); // a search only when the flow could not follow
    EXPECT_LT(worst, 8.0);
    EXPECT_TRUE(tracker.IsTracking());
}

TEST(MarkerTracker, LosesTheMarkerWhenItLeavesOrIsRemoved) {
    auto library = Library(6);
    SyntheticCameraSource camera(SyntheticScenery::Marker({400, 300}, 202));
    SyntheticCameraSource empty(cv::Mat{});
    ASSERT_TRUE(camera.Open() && empty.Open());
    MarkerTracker tracker(library);
    CameraFrame frame, nothing;
    camera.Read(frame);
    ASSERT_TRUE(tracker.Process(frame.grey, frame.intrinsics));
    // The same table without the marker: nothing to follow, nothing found.
    empty.Read(nothing);
    EXPECT_FALSE(tracker.Process(nothing.grey, nothing.intrinsics));
    EXPECT_FALSE(tracker.IsTracking());

    camera.Read(frame);
    ASSERT_TRUE(tracker.Process(frame.grey, frame.intrinsics));
    // The marker was found again just above and stays in view, so only its removal can explain the
    // empty result.
    EXPECT_TRUE(library->RemoveReference("p2"));
    camera.Read(frame);
    EXPECT_FALSE(tracker.Process(frame.grey, frame.intrinsics));
}
