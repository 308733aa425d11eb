/*
 * Checks the path a camera picture takes: lens parameters are estimated or read from a calibration
 * file, a source produces numbered frames that carry them, a factory picks the source from an
 * option string, and a service hands out the latest frame. The tests use generated pictures and
 * temporary files, so they need no real camera. Where the default depends on a webcam being
 * present, the expected value is worked out on the machine itself. Sources are opened before they
 * are read, and services are started before they give frames.
 */
#include "FakeCameraService.h"

#include "engine/core/Services.h"

#include "engine/tracking/CameraSourceFactory.h"
#include "engine/tracking/FileCameraSource.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/SyntheticScenery.h"
#include "engine/tracking/ThreadedCameraService.h"
#include "engine/tracking/WebcamCameraSource.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Engine;

namespace {

// Creates the directory if needed but does not empty it, so each test that uses it removes it at
// the end.
std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("zentrel-camera-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(CameraIntrinsics, EstimateFromFieldOfViewAndCalibrationFile) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480, 90);
    // Half the width over the tangent of half the angle: 320 / tan 45° = 320. The principal point
    // is taken as the picture's centre.
    EXPECT_NEAR(k.fx, 320, 1e-9);
    EXPECT_NEAR(k.cx, 320, 1e-9);
    EXPECT_NEAR(k.cy, 240, 1e-9);

    const auto dir = TempDir();
    const auto good = (dir / "camera.yml").string();
    {
        // The inner block closes the storage, so the file is complete before it is read back.
        cv::FileStorage file(good, cv::FileStorage::WRITE);
        file << "image_width" << 1280 << "image_height" << 960;
        // In row order: fx 1000, cx 650, fy 1010, cy 470. The focal lengths differ so that mixing
        // them up would show, as 1010 / 2 = 505 against 500.
        file << "camera_matrix" << cv::Mat(cv::Matx33d(1000, 0, 650, 0, 1010, 470, 0, 0, 1));
    }
    std::string error;
    // Calibrated at 1280 × 960, used at 640 × 480: everything halves.
    const auto scaled = CameraIntrinsics::FromCalibrationFile(good, 640, 480, &error);
    ASSERT_TRUE(scaled.IsValid()) << error;
    EXPECT_NEAR(scaled.fx, 500, 1e-9);
    EXPECT_NEAR(scaled.fy, 505, 1e-9);
    EXPECT_NEAR(scaled.cx, 325, 1e-9);

    const auto broken = (dir / "broken.yml").string();
    // The temporary stream closes at the end of the statement, so the text is on disk for the next
    // line. The file is readable YAML that lacks the matrix, and the error has to name the missing
    // key.
    std::ofstream(broken) << "%YAML:1.0\nsomething: 3\n";
    EXPECT_FALSE(CameraIntrinsics::FromCalibrationFile(broken, 640, 480, &error).IsValid());
    EXPECT_NE(error.find("camera_matrix"), std::string::npos) << error;
    EXPECT_FALSE(
        CameraIntrinsics::FromCalibrationFile((dir / "missing.yml").string(), 640, 480, &error).IsValid());
    std::filesystem::remove_all(dir);
}

TEST(SyntheticCameraSource, FramesAreRepeatableAndCarryIntrinsicsAndTheTrueCorners) {
    const cv::Mat marker = SyntheticScenery::Marker({400, 300}, 1);
    SyntheticCameraSource a(marker), b(marker);
    std::string error;
    ASSERT_TRUE(a.Open(error));
    ASSERT_TRUE(b.Open(error));
    CameraFrame fa, fb;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(a.Read(fa) && b.Read(fb));
    // Indexes start at 0, so the third frame is number 2 and its time at 30 frames a second is
    // 2/30.
    EXPECT_EQ(fa.index, 2u);
    EXPECT_DOUBLE_EQ(fa.seconds, 2.0 / 30);
    // The largest difference over all pixels is zero, so the two sources drew the same picture.
    EXPECT_EQ(cv::norm(fa.grey, fb.grey, cv::NORM_INF), 0);
    ASSERT_EQ(fa.width, 640);
    ASSERT_EQ(fa.rgba.size(), 640u * 480 * 4);
    EXPECT_TRUE(fa.intrinsics.IsValid());
    // The marker moves, slowly: a second later its corners have shifted, but by less than a
    // quarter of the frame.
    const auto before = a.LastCorners();
    // Thirty frames are one second at this rate; the upper limit of 160 below is a quarter of 640.
    for (int i = 0; i < 30; ++i)
        a.Read(fa);
    const double moved = cv::norm(a.LastCorners()[0] - before[0]);
    EXPECT_GT(moved, 1.0);
    EXPECT_LT(moved, 160.0);
    for (const auto& c : a.LastCorners())
        EXPECT_TRUE(cv::Rect2f(0, 0, 640, 480).contains(c));
}

TEST(FileCameraSource, PlaysAPictureAndRefusesWhatIsNotOne) {
    const auto dir = TempDir();
    const auto picture = (dir / "still.png").string();
    cv::imwrite(picture, SyntheticScenery::Clutter({320, 240}, 4));
    FileCameraSource still(picture);
    std::string error;
    ASSERT_TRUE(still.Open(error)) << error;
    CameraFrame frame;
    // A still picture can be read again and again, and the index goes on counting, so the second
    // read gives 1.
    ASSERT_TRUE(still.Read(frame) && still.Read(frame));
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.index, 1u);
    EXPECT_TRUE(frame.intrinsics.IsValid());

    // This file exists but cannot be played, while the one after it is absent and must be reported
    // as not a file.
    const auto junk = (dir / "junk.mp4").string();
    std::ofstream(junk) << "not a video";
    FileCameraSource bad(junk);
    EXPECT_FALSE(bad.Open(error));
    FileCameraSource missing((dir / "none.png").string());
    EXPECT_FALSE(missing.Open(error));
    EXPECT_NE(error.find("not a file"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(CameraSourceFactory, ChoosesTheSourceFromTheCameraOption) {
    std::string asked;
    // Notes the id it is asked for, which shows that the factory passes on just the part after
    // "synthetic:".
    auto lookup = [&](const std::string& id) {
        asked = id;
        return SyntheticScenery::Marker({200, 200}, 2);
    };
    std::string error;
    auto synthetic = CameraSourceFactory::Create("synthetic:42", lookup, error);
    ASSERT_TRUE(synthetic);
    EXPECT_EQ(asked, "42");
    EXPECT_EQ(synthetic->Description(), "synthetic");
    // The marker is visible only if the picture returned by the lookup reached the source.
    EXPECT_TRUE(dynamic_cast<SyntheticCameraSource&>(*synthetic).IsMarkerVisible());
    // The source is created but not opened, so neither this device nor the clip below has to
    // exist.
    EXPECT_EQ(CameraSourceFactory::Create("/dev/video7", lookup, error)->Description(), "webcam /dev/video7");
    EXPECT_EQ(CameraSourceFactory::Create("clip.mp4", lookup, error)->Description(), "file clip.mp4");
    // No option: a webcam only where the machine has one.
    auto fallback = CameraSourceFactory::Create("", lookup, error);
    EXPECT_EQ(fallback->Description(), WebcamCameraSource::FindFirst()
                                           ? "webcam " + *WebcamCameraSource::FindFirst()
                                           : std::string("synthetic"));
}

TEST(ThreadedCameraService, DeliversFramesWithoutBlockingAndReportsAMissingDevice) {
    ThreadedCameraService service(
        std::make_unique<SyntheticCameraSource>(SyntheticScenery::Marker({200, 200}, 3)));
    ASSERT_TRUE(service.Start());
    EXPECT_TRUE(service.IsRunning());
    // The capture thread runs on real time: wait for its first frame without asserting any time.
    CameraFramePtr frame;
    // Waits at most 500 × 5 ms = 2.5 seconds and leaves as soon as a frame arrives.
    for (int i = 0; i < 500 && !frame; ++i) {
        frame = service.LatestFrame();
        if (!frame) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 640);
    service.Stop();
    EXPECT_FALSE(service.IsRunning());

    ThreadedCameraService missing(std::make_unique<WebcamCameraSource>("/dev/video-none"));
    // The failure to open comes back from Start itself, with the device named in the error and no
    // frame to be had.
    EXPECT_FALSE(missing.Start());
    EXPECT_NE(missing.LastError().find("/dev/video-none"), std::string::npos) << missing.LastError();
    EXPECT_FALSE(missing.LatestFrame());
}

TEST(CameraService, IsAnEngineServiceWhoseDefaultIsTheWebcamElseTheSyntheticScene) {
    Services services;
    CameraService& camera = services.Get<CameraService>();
    // Nothing was registered, so Get has to build the default service.
    EXPECT_NE(dynamic_cast<ThreadedCameraService*>(&camera), nullptr);
    const auto webcam = WebcamCameraSource::FindFirst();
    EXPECT_EQ(camera.Description(), webcam ? "webcam " + *webcam : std::string("synthetic"));
    EXPECT_FALSE(camera.IsRunning()); // opened only when someone starts it
}

TEST(FakeCameraService, GivesOneNewFrameOfItsSourcePerPoll) {
    // An empty picture is enough here, because the test looks at frame numbers and not at a
    // marker.
    FakeCameraService camera(std::make_unique<SyntheticCameraSource>(cv::Mat()));
    EXPECT_FALSE(camera.LatestFrame());
    ASSERT_TRUE(camera.Start());
    // Each call to LatestFrame moves the source on by one frame, so a test controls how many
    // frames go by.
    EXPECT_EQ(camera.LatestFrame()->index, 0u);
    EXPECT_EQ(camera.LatestFrame()->index, 1u);
    FakeCameraService broken;
    broken.FailStartWith("no camera");
    EXPECT_FALSE(broken.Start());
    EXPECT_EQ(broken.LastError(), "no camera");
}
