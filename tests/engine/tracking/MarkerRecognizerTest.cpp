#include "MatPictures.h"

#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticScenery.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <thread>

using namespace Engine;

namespace {

VocabularyPtr Vocabulary() {
    static VocabularyPtr vocabulary = MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR).value();
    return vocabulary;
}

cv::Mat Grey(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// A 640 × 480 frame of clutter with `marker` drawn at `pose`, blurred and JPEG-compressed like a
// phone camera's.
cv::Mat View(const cv::Mat& marker, const MarkerPose& pose, std::array<cv::Point2f, 4>* corners = nullptr,
             std::uint32_t seed = 99) {
    cv::Mat frame = SyntheticScenery::Clutter({640, 480}, seed);
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480);
    const auto projected = SyntheticScenery::ProjectCorners(marker.size(), 0.15, pose, k);
    SyntheticScenery::DrawPicture(frame, marker, projected);
    cv::GaussianBlur(frame, frame, cv::Size(5, 5), 1.0);
    if (corners) *corners = projected;
    return Grey(MatPictures::DecodeBgr(MatPictures::Jpeg(frame, 60)));
}

class MarkerRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Vocabulary());
        recognizer = std::make_shared<MarkerRecognizer>(Vocabulary());
        // The seed is also the number in the id, so markers[17] is the picture of "m17".
        for (std::uint32_t i = 0; i < 40; ++i) {
            markers.push_back(SyntheticScenery::Marker({400, 300}, i));
            ASSERT_TRUE(recognizer->AddReference("m" + std::to_string(i), markers.back(), 0.15).IsAccepted())
                << i;
        }
    }
    std::shared_ptr<MarkerRecognizer> recognizer;
    std::vector<cv::Mat> markers;
};

} // namespace

TEST(ReferenceValidation, RefusesFlatAndRepetitivePicturesAndScoresGoodOnes) {
    MarkerRecognizer recognizer(Vocabulary());
    cv::Mat flat(300, 300, CV_8UC3, cv::Scalar(120, 160, 200));
    cv::circle(flat, {150, 150}, 60, cv::Scalar(90, 120, 150), cv::FILLED);
    cv::GaussianBlur(flat, flat, cv::Size(0, 0), 6); // one soft blob, no texture
    cv::Mat tiles(480, 480, CV_8UC1, cv::Scalar(255));
    for (int y = 0; y < 480; y += 40)
        for (int x = 0; x < 480; x += 40)
            if ((x / 40 + y / 40) % 2 == 0)
                cv::rectangle(tiles, cv::Rect(x, y, 40, 40), cv::Scalar(0), cv::FILLED);

    const auto flatQuality = recognizer.Validate(flat);
    EXPECT_FALSE(flatQuality.IsAccepted());
    EXPECT_NE(flatQuality.refusal.find("not enough distinctive features"), std::string::npos)
        << flatQuality.refusal;
    const auto tileQuality = recognizer.Validate(tiles);
    EXPECT_FALSE(tileQuality.IsAccepted());
    EXPECT_NE(tileQuality.refusal.find("too repetitive"), std::string::npos) << tileQuality.refusal;
    EXPECT_FALSE(recognizer.Validate(cv::Mat()).IsAccepted());

    const auto good = recognizer.Validate(SyntheticScenery::Marker({400, 300}, 3));
    EXPECT_TRUE(good.IsAccepted()) << good.refusal;
    EXPECT_GT(good.score, 60);
    EXPECT_LE(good.score, 100);
    EXPECT_LT(tileQuality.score, good.score);

    // A refused picture is not added; nor is one without a physical width.
    EXPECT_FALSE(recognizer.AddReference("flat", flat, 0.15).IsAccepted());
    EXPECT_FALSE(
        recognizer.AddReference("nowidth", SyntheticScenery::Marker({400, 300}, 3), 0.0).IsAccepted());
    EXPECT_EQ(recognizer.ReferenceCount(), 0u);
}

TEST_F(MarkerRecognizerTest, FindsAWarpedMarkerAmongFortyWithItsCornersAndPose) {
    const MarkerPose pose = SyntheticScenery::PoseFromAngles(25, -20, 10, {0.02, -0.01, 0.35});
    std::array<cv::Point2f, 4> truth;
    const cv::Mat frame = View(markers[17], pose, &truth);
    const auto found = recognizer->Recognize(frame, CameraIntrinsics::FromFieldOfView(640, 480));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "m17");
    // A single call has no earlier frame to follow, so the result must be marked as searched.
    EXPECT_FALSE(found->tracked);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(cv::norm(found->corners[i] - truth[i]), 6.0) << "corner " << i;
    EXPECT_NEAR(found->widthMetres, 0.15, 1e-9);
    // The height follows from the picture's 400 × 300 pixels: 0.15 * 300 / 400 = 0.1125.
    EXPECT_NEAR(found->heightMetres, 0.15 * 300 / 400, 1e-9);
    EXPECT_LT(cv::norm(found->pose.translation - pose.translation), 0.01);
    // Angle between the true and estimated rotations.
    const cv::Matx33d difference = found->pose.rotation.t() * pose.rotation;
    // Rounding can push the cosine slightly above 1, where acos gives NaN; the clamp prevents
    // that.
    const double angle = std::acos(std::clamp((cv::trace(difference) - 1) / 2, -1.0, 1.0)) * 180 / CV_PI;
    EXPECT_LT(angle, 3.0);
}

// A pale label on a plain table: the marker's tones squeezed into a narrow band, as faint print
// or a washed-out photograph has them. Neither the picture nor the view gives enough strong
// corners for the usual threshold; both are looked at again, and the label is found among the
// others.
TEST_F(MarkerRecognizerTest, AFaintPictureIsTakenAndFound) {
    cv::Mat faint;
    SyntheticScenery::Marker({400, 300}, 77).convertTo(faint, -1, 0.12, 112);
    const auto quality = recognizer->AddReference("faint", faint, 0.15);
    ASSERT_TRUE(quality.IsAccepted()) << quality.refusal;
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480);
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(96, 100, 104));
    SyntheticScenery::DrawPicture(
        frame, faint,
        SyntheticScenery::ProjectCorners(faint.size(), 0.15,
                                         SyntheticScenery::PoseFromAngles(15, -10, 5, {0.0, 0.0, 0.3}), k));
    cv::GaussianBlur(frame, frame, cv::Size(5, 5), 1.0);
    const auto found = recognizer->Recognize(Grey(MatPictures::DecodeBgr(MatPictures::Jpeg(frame, 60))), k);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "faint");
}

// Near-miss words with long lists are skipped; a feature's own word never is. With every near
// miss refused the search reads fewer entries but still finds the marker from the own words.
TEST_F(MarkerRecognizerTest, LongNearMissListsAreSkippedButEachFeaturesOwnWordIsRead) {
    MarkerRecognizer::Settings ownWordsOnly;
    ownWordsOnly.nearListFactor = 0;
    ownWordsOnly.nearListFloor = 0;
    MarkerRecognizer strict(Vocabulary(), ownWordsOnly);
    // The same ids and pictures as in the fixture, so the two recognisers differ only in their
    // settings.
    for (std::uint32_t i = 0; i < markers.size(); ++i)
        ASSERT_TRUE(strict.AddReference("m" + std::to_string(i), markers[i], 0.15).IsAccepted());
    const cv::Mat frame = View(markers[5], SyntheticScenery::PoseFromAngles(10, 15, -30, {0, 0, 0.3}));
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480);
    MarkerRecognizer::SearchProfile all, own;
    const auto found = recognizer->Recognize(frame, k, &all);
    const auto foundStrict = strict.Recognize(frame, k, &own);
    ASSERT_TRUE(found && foundStrict);
    EXPECT_EQ(found->id, "m5");
    EXPECT_EQ(foundStrict->id, "m5");
    EXPECT_GT(own.postings, 0u);
    // The own words must account for less than half of the entries read: 400 of 1000 passes, 500
    // does not.
    EXPECT_LT(own.postings * 2, all.postings) << "near-miss words make up most of the lookups";
}

// Every picture carries the same emblem, as a brand's packaging does: its words are in every
// reference, so their lists are long, and a stop-word cut skips them even as a feature's own
// word. The words of the marker's own print are still read, and it is still found.
TEST(StopWords, WordsSharedByEveryReferenceAreSkippedAndTheMarkerIsStillFound) {
    ASSERT_TRUE(Vocabulary());
    const cv::Mat emblem = SyntheticScenery::Marker({160, 120}, 4242);
    std::vector<cv::Mat> branded;
    for (std::uint32_t i = 0; i < 30; ++i) {
        branded.push_back(SyntheticScenery::Marker({400, 300}, 500 + i));
        emblem.copyTo(branded.back()(cv::Rect(0, 0, emblem.cols, emblem.rows)));
    }
    MarkerRecognizer::Settings noStops, stops;
    noStops.stopListFactor = 1e9;
    stops.stopListFactor = 0;
    stops.stopListFloor = 15; // half the references
    MarkerRecognizer plain(Vocabulary(), noStops), cut(Vocabulary(), stops);
    for (std::uint32_t i = 0; i < branded.size(); ++i) {
        ASSERT_TRUE(plain.AddReference("b" + std::to_string(i), branded[i], 0.15).IsAccepted()) << i;
        ASSERT_TRUE(cut.AddReference("b" + std::to_string(i), branded[i], 0.15).IsAccepted()) << i;
    }
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480);
    for (const std::uint32_t shown : {3u, 21u}) {
        const cv::Mat frame =
            View(branded[shown], SyntheticScenery::PoseFromAngles(12, -8, 20, {0.0, 0.0, 0.3}));
        MarkerRecognizer::SearchProfile all, skipped;
        const auto found = plain.Recognize(frame, k, &all);
        const auto foundCut = cut.Recognize(frame, k, &skipped);
        ASSERT_TRUE(found && foundCut) << shown;
        EXPECT_EQ(found->id, "b" + std::to_string(shown));
        EXPECT_EQ(foundCut->id, "b" + std::to_string(shown));
        EXPECT_GT(skipped.postings, 0u);
        EXPECT_LT(skipped.postings * 10, all.postings * 9) << "the emblem's words were read";
    }
}

TEST_F(MarkerRecognizerTest, ReportsNothingOnClutterOrAfterRemoval) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480);
    for (std::uint32_t seed = 1000; seed < 1010; ++seed)
        EXPECT_FALSE(recognizer->Recognize(Grey(SyntheticScenery::Clutter({640, 480}, seed)), k)) << seed;

    const cv::Mat frame = View(markers[5], SyntheticScenery::PoseFromAngles(10, 10, 0, {0, 0, 0.3}));
    // Found once first, so that the miss after the removal cannot be blamed on the view.
    ASSERT_TRUE(recognizer->Recognize(frame, k));
    EXPECT_TRUE(recognizer->RemoveReference("m5"));
    EXPECT_FALSE(recognizer->RemoveReference("m5"));
    EXPECT_FALSE(recognizer->Recognize(frame, k));
    // Added again under the same name: searchable at once.
    ASSERT_TRUE(recognizer->AddReference("again", markers[5], 0.2).IsAccepted());
    const auto found = recognizer->Recognize(frame, k);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "again");
    EXPECT_NEAR(found->widthMetres, 0.2, 1e-9);
}

TEST_F(MarkerRecognizerTest, RecognisesWhileReferencesAreAddedFromAnotherThread) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480);
    const cv::Mat frame = View(markers[9], SyntheticScenery::PoseFromAngles(-15, 20, 5, {0, 0.01, 0.32}));
    // The thread adds and removes other markers, with seeds from 100 up, so "m9" stays in the
    // library throughout and must be found in each round.
    std::thread adder([&] {
        for (std::uint32_t i = 100; i < 120; ++i) {
            recognizer->AddReference("n" + std::to_string(i), SyntheticScenery::Marker({400, 300}, i), 0.15);
            // Holds for 102, 105, 108, 111, 114 and 117, and removes the marker added one round
            // before, so six go.
            if (i % 3 == 0) recognizer->RemoveReference("n" + std::to_string(i - 1));
        }
    });
    int found = 0;
    for (int i = 0; i < 6; ++i) {
        const auto result = recognizer->Recognize(frame, k);
        found += result && result->id == "m9";
    }
    // Joined before counting, because the number of references is final only once the thread has
    // ended: 40 + 20 - 6 = 54.
    adder.join();
    EXPECT_EQ(found, 6);
    EXPECT_EQ(recognizer->ReferenceCount(), 40u + 20u - 6u);
}
