/*
 * Checks the path of a camera picture from its source to whoever polls for it, along with the lens
 * numbers that travel in the frame. A source is opened, then read into a frame the caller owns,
 * then closed; a failed Open carries a reason as text, and many tests compare that text. The
 * factory turns the camera option into a source, one source can stand for a list of candidates,
 * and a service runs a source and hands out its latest frame. Files go into a directory of the
 * running test, and the thread tests compare the process's threads before and after.
 */
#include "FakeCameraService.h"
#include "MatPictures.h"

#include "engine/core/Services.h"

#include "ProcessThreads.h"
#include "engine/tracking/CameraSourceFactory.h"
#include "engine/tracking/FileCameraSource.h"
#include "engine/tracking/FirstWorkingCameraSource.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/SyntheticScenery.h"
#include "engine/tracking/ThreadedCameraService.h"
#include "engine/tracking/WebcamCameraSource.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Engine;

namespace {

// The seed and the test's name make up the directory, so repeated calls within one test give the
// same place. It has to be called from a running test, because current_test_info() is null outside
// one. The tests that use it remove it at their end.
std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("zentrel-camera-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(CameraIntrinsics, EstimateFromFieldOfViewAndCalibrationFile) {
    // Half the width over the tangent of half the angle: 320 / tan 45° = 320. The angle is
    // therefore the horizontal one; measured over the height it would give 240.
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480, 90);
    EXPECT_NEAR(k.fx, 320, 1e-9);
    EXPECT_NEAR(k.cx, 320, 1e-9);
    EXPECT_NEAR(k.cy, 240, 1e-9);

    const auto dir = TempDir();
    const auto good = (dir / "camera.yml").string();
    {
        // The file is completed when the storage object is destroyed, so the inner block has to
        // end before the calibration is read back.
        cv::FileStorage file(good, cv::FileStorage::WRITE);
        file << "image_width" << 1280 << "image_height" << 960;
        // Row by row this holds fx 1000 and cx 650, then fy 1010 and cy 470.
        file << "camera_matrix" << cv::Mat(cv::Matx33d(1000, 0, 650, 0, 1010, 470, 0, 0, 1));
    }
    // Calibrated at 1280 × 960, used at 640 × 480: everything halves.
    const auto calibrated = CameraIntrinsics::FromCalibrationFile(good, 640, 480);
    ASSERT_TRUE(calibrated) << calibrated.error();
    const CameraIntrinsics& scaled = *calibrated;
    ASSERT_TRUE(scaled.IsValid());
    // Columns scale by 640 / 1280 and rows by 480 / 960, so 1000 becomes 500, 1010 becomes 505 and
    // 650 becomes 325. Different values for fx and fy would show the two being swapped.
    EXPECT_NEAR(scaled.fx, 500, 1e-9);
    EXPECT_NEAR(scaled.fy, 505, 1e-9);
    EXPECT_NEAR(scaled.cx, 325, 1e-9);

    const auto broken = (dir / "broken.yml").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read. It is readable YAML that lacks the matrix, which is a different failure from a missing
    // file.
    std::ofstream(broken) << "%YAML:1.0\nsomething: 3\n";
    const auto missing = (dir / "missing.yml").string();
    struct Case {
        std::string file;
        std::string reason;
    };
    for (const Case& c : {Case{broken, broken + ": has no 3x3 camera_matrix"},
                          Case{missing, missing + ": cannot be opened"}}) {
        const auto refused = CameraIntrinsics::FromCalibrationFile(c.file, 640, 480);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.error(), c.reason);
    }
    std::filesystem::remove_all(dir);
}

TEST(SyntheticCameraSource, FramesAreRepeatableAndCarryIntrinsicsAndTheTrueCorners) {
    const cv::Mat marker = SyntheticScenery::Marker({400, 300}, 1);
    // Two separate sources on one marker, read in step, so that equal frames prove the scene
    // depends on the frame number and not on the clock.
    SyntheticCameraSource a(marker), b(marker);
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    CameraFrame fa, fb;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(a.Read(fa) && b.Read(fb));
    // Frames count from 0, so the third read has index 2 and the time 2 / 30 of a second.
    EXPECT_EQ(fa.index, 2u);
    EXPECT_DOUBLE_EQ(fa.seconds, 2.0 / 30);
    // The infinity norm is the largest difference at a single pixel, so 0 means the two pictures
    // are identical.
    EXPECT_EQ(cv::norm(fa.grey, fb.grey, cv::NORM_INF), 0);
    ASSERT_EQ(fa.width, 640);
    ASSERT_EQ(fa.rgba.size(), 640u * 480 * 4);
    EXPECT_TRUE(fa.intrinsics.IsValid());
    // The marker moves, slowly: a second later its corners have shifted, but by less than a
    // quarter of the frame.
    const auto before = a.LastCorners();
    // Thirty reads are one second of the source's own time, because a frame's time is its index
    // over 30.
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
    // The same picture goes through a lossless and a lossy format, so just its size and layout are
    // compared and not its pixels.
    for (const std::string name : {"still.png", "still.jpg"}) {
        const auto picture = (dir / name).string();
        const cv::Mat clutter = SyntheticScenery::Clutter({320, 240}, 4);
        MatPictures::Write(picture,
                           name == "still.png" ? MatPictures::Png(clutter) : MatPictures::Jpeg(clutter, 95));
        FileCameraSource still(picture);
        const auto opened = still.Open();
        ASSERT_TRUE(opened) << name << ": " << opened.error();
        CameraFrame frame;
        // A still can be read again and again: the second read succeeds too, and the index moves
        // on to 1.
        ASSERT_TRUE(still.Read(frame) && still.Read(frame)) << name;
        EXPECT_EQ(frame.width, 320);
        EXPECT_EQ(frame.height, 240);
        EXPECT_EQ(frame.index, 1u);
        EXPECT_EQ(frame.rgba.size(), 320u * 240 * 4);
        EXPECT_EQ(frame.grey.size(), cv::Size(320, 240));
        EXPECT_TRUE(frame.intrinsics.IsValid());
    }

    // A picture whose header promises more than its body holds: the picture decoder's reason.
    const auto cut = (dir / "cut.png").string();
    {
        const auto png = MatPictures::Png(SyntheticScenery::Clutter({320, 240}, 4));
        // A PNG's signature and header chunk take up the first 33 bytes, so 200 bytes keep the
        // promised size of 320 by 240 and lose most of the picture data.
        std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), 200);
    }
    const auto junk = (dir / "junk.mp4").string();
    std::ofstream(junk) << "not a video";
    struct Case {
        std::string path, reason;
    };
    // A directory gets the same reason as a path that does not exist.
    for (const Case& c :
         {Case{cut, "cut.png: "}, Case{junk, "neither a picture nor a video"},
          Case{(dir / "none.png").string(), "not a file"}, Case{dir.string(), "not a file"}}) {
        FileCameraSource bad(c.path);
        const auto opened = bad.Open();
        EXPECT_FALSE(opened) << c.path;
        // A substring is looked for, since the full message may hold the temporary path, which
        // differs from run to run.
        EXPECT_NE(opened.error().find(c.reason), std::string::npos) << c.path << ": " << opened.error();
    }
    std::filesystem::remove_all(dir);
}

// The video is decoded by FFmpeg at its own frame rate and starts again at its end; each of its
// ten pictures is brighter than the one before, so the order shows in the grey frames.
TEST(FileCameraSource, PlaysAVideoInALoopAtItsFrameRate) {
    const auto dir = TempDir();
    const auto video = (dir / "counting.mp4").string();
    // Picture N has the luma 20 + 20 × N, from 20 to 200 over the ten pictures of one second at 10
    // per second. The zero quantiser keeps the encoding lossless, so the steps survive it.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "\"color=c=black:s=160x120:r=10:d=1,format=yuv444p,geq=lum='20+N*20':cb=128:cr=128\" "
        "-c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv444p \"" +
        video + "\"";
    // The clip is made by the ffmpeg program, so that has to be on the path of the machine running
    // the test.
    ASSERT_EQ(std::system(command.c_str()), 0);
    FileCameraSource source(video);
    const auto opened = source.Open();
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_DOUBLE_EQ(source.FrameRate(), 10);
    std::vector<double> brightness;
    CameraFrame frame;
    // Twenty-five reads are two and a half passes over ten pictures. Index and time run on across
    // the restart: the last read has index 24 and the time 2.4, though it shows the clip's fifth
    // picture.
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(source.Read(frame)) << "frame " << i;
        EXPECT_EQ(frame.index, static_cast<std::uint64_t>(i));
        EXPECT_DOUBLE_EQ(frame.seconds, i / 10.0);
        brightness.push_back(cv::mean(frame.grey)[0]);
    }
    EXPECT_EQ(frame.width, 160);
    EXPECT_EQ(frame.rgba.size(), 160u * 120 * 4);
    for (int i = 0; i < 25; ++i) {
        // At 10 and 20 the clip has just restarted and the brightness drops, so those have no
        // brighter successor to check; skipping 0 also keeps i - 1 inside the vector.
        if (i % 10 == 0) continue;
        EXPECT_GT(brightness[i], brightness[i - 1] + 10) << "frame " << i;
    }
    // The first picture of the later passes must match the first picture of all, which shows that
    // the loop restarts at the beginning and loses no picture.
    for (int pass : {10, 20})
        EXPECT_NEAR(brightness[pass], brightness[0], 2) << "frame " << pass;
    source.Close();
    // A closed source refuses to read rather than giving its last picture again.
    EXPECT_FALSE(source.Read(frame));
    std::filesystem::remove_all(dir);
}

// Paths that are no camera: each gets a reason a user can act on, and nothing is left open.
TEST(WebcamCameraSource, SaysWhyAPathIsNoCamera) {
    const auto dir = TempDir();
    const auto regular = (dir / "video0").string();
    // An ordinary file with a device's name, so the refusal has to come from what the path is and
    // not from what it is called.
    std::ofstream(regular) << "frames";
    struct Case {
        std::string device, reason;
    };
    // The cases get further one by one: no such path, a path that is not a device, and /dev/null,
    // which is a character device but does not answer as a V4L2 one.
    for (const Case& c :
         {Case{"/dev/video-none", "/dev/video-none: no such device"},
          Case{(dir / "no" / "video0").string(), "no such device"},
          Case{regular, regular + " is not a video device"}, Case{dir.string(), "is not a video device"},
          Case{"/dev/null", "/dev/null is not a V4L2 video device"}}) {
        WebcamCameraSource webcam(c.device);
        const auto opened = webcam.Open();
        EXPECT_FALSE(opened) << c.device;
        EXPECT_NE(opened.error().find(c.reason), std::string::npos) << c.device << ": " << opened.error();
        CameraFrame frame;
        // Read and Close are both called after the failed Open: the first has to return false, and
        // the second has to cope with nothing being open.
        EXPECT_FALSE(webcam.Read(frame));
        webcam.Close();
    }
    std::filesystem::remove_all(dir);
}

// Without its back-end module a webcam says so when opened, and reads nothing; it does not crash.
TEST(WebcamCameraSource, WithoutItsModuleSaysWhy) {
    // The last argument names the back-end module. The expected reason is about that module
    // whether or not the machine has a /dev/video0.
    WebcamCameraSource webcam("/dev/video0", 640, 480, "no-such-camera");
    const auto opened = webcam.Open();
    EXPECT_FALSE(opened);
    // rfind with position 0 tests for a prefix. The rest of the message is left open because the
    // places searched depend on the machine.
    EXPECT_EQ(
        opened.error().rfind("/dev/video0: The webcam cannot be used: no-such-camera.so is in none of ", 0),
        0u)
        << opened.error();
    CameraFrame frame;
    EXPECT_FALSE(webcam.Read(frame));
}

TEST(CameraSourceFactory, ChoosesTheSourceFromTheCameraOption) {
    std::string asked;
    // Records the id it was asked for, which shows that the text after "synthetic:" reaches the
    // lookup unchanged as "42".
    auto lookup = [&](const std::string& id) {
        asked = id;
        return SyntheticScenery::Marker({200, 200}, 2);
    };
    auto synthetic = std::move(CameraSourceFactory::Create("synthetic:42", lookup).value());
    ASSERT_TRUE(synthetic);
    EXPECT_EQ(asked, "42");
    EXPECT_EQ(synthetic->Description(), "synthetic");
    // The cast is to a reference, so a source of another type throws and fails the test instead of
    // giving a null pointer.
    EXPECT_TRUE(dynamic_cast<SyntheticCameraSource&>(*synthetic).IsMarkerVisible());
    // These two are described and not opened, so neither the device nor the clip has to exist.
    EXPECT_EQ(CameraSourceFactory::Create("/dev/video7", lookup).value()->Description(),
              "webcam /dev/video7");
    EXPECT_EQ(CameraSourceFactory::Create("clip.mp4", lookup).value()->Description(), "file clip.mp4");
    // A name the file system would cut short at the NUL is refused, not opened as another file.
    const auto cut = CameraSourceFactory::Create(std::string("clip\0.mp4", 9), lookup);
    EXPECT_FALSE(cut);
    EXPECT_EQ(cut.error(), "camera file name holds a NUL");
    // No option: every webcam node in turn, then the synthetic scene; nothing is opened yet.
    std::string expected = "synthetic";
    // The expected text is built from the machine's own nodes. With /dev/video0 and /dev/video1 it
    // reads "first of: webcam /dev/video0, webcam /dev/video1, synthetic"; with none it is plain
    // "synthetic".
    if (const auto nodes = WebcamCameraSource::DeviceNodes(); !nodes.empty()) {
        expected = "first of: ";
        for (const auto& node : nodes)
            expected += "webcam " + node + ", ";
        expected += "synthetic";
    }
    EXPECT_EQ(CameraSourceFactory::Create("", lookup).value()->Description(), expected);
}

TEST(FirstWorkingCameraSource, OpensTheFirstThatWorksAndGivesItsOwnCalibration) {
    const auto dir = TempDir();
    const auto calibration = (dir / "camera.yml").string();
    {
        cv::FileStorage file(calibration, cv::FileStorage::WRITE);
        // The calibration has the synthetic picture's own size, so no scaling applies and fx must
        // arrive as exactly 700.
        file << "image_width" << 640 << "image_height" << 480;
        file << "camera_matrix" << cv::Mat(cv::Matx33d(700, 0, 320, 0, 700, 240, 0, 0, 1));
    }
    std::vector<std::unique_ptr<CameraSource>> candidates;
    // The order in the vector is the order of the attempts: this one cannot be opened, so the
    // synthetic source behind it gets its turn.
    candidates.push_back(std::make_unique<WebcamCameraSource>("/dev/video-none"));
    candidates.push_back(std::make_unique<SyntheticCameraSource>(SyntheticScenery::Marker({200, 200}, 3)));
    FirstWorkingCameraSource first(std::move(candidates));
    first.SetCalibrationFile(calibration);
    EXPECT_EQ(first.Description(), "first of: webcam /dev/video-none, synthetic");
    const auto opened = first.Open();
    ASSERT_TRUE(opened) << opened.error();
    // Before Open the description lists the candidates; afterwards it is that of the one that
    // opened.
    EXPECT_EQ(first.Description(), "synthetic");
    EXPECT_FALSE(first.IsSelfPaced());
    CameraFrame frame;
    ASSERT_TRUE(first.Read(frame));
    EXPECT_DOUBLE_EQ(frame.intrinsics.fx, 700);

    std::vector<std::unique_ptr<CameraSource>> none;
    none.push_back(std::make_unique<WebcamCameraSource>("/dev/video-none"));
    none.push_back(std::make_unique<WebcamCameraSource>("/dev/null"));
    FirstWorkingCameraSource neither(std::move(none));
    const auto refused = neither.Open();
    EXPECT_FALSE(refused);
    // When no candidate opens, the reasons are joined with "; " in the order tried, so the user
    // sees why each was refused.
    EXPECT_EQ(refused.error(), "/dev/video-none: no such device (is the camera plugged in?); "
                               "/dev/null is not a V4L2 video device");
    EXPECT_FALSE(neither.Read(frame));
    std::filesystem::remove_all(dir);
}

TEST(ThreadedCameraService, DeliversFramesWithoutBlockingAndReportsAMissingDevice) {
    // Taken before a service exists, so that the comparison at the end shows any capture thread
    // left behind.
    const auto threadsBefore = ProcessThreads::Running();
    ThreadedCameraService service(
        std::make_unique<SyntheticCameraSource>(SyntheticScenery::Marker({200, 200}, 3)));
    ASSERT_TRUE(service.Start());
    EXPECT_TRUE(service.IsRunning());
    // The capture thread runs on real time: wait for its first frame without asserting any time.
    CameraFramePtr frame;
    // At most 1000 waits of 5 ms, about five seconds, and it ends as soon as a frame is there.
    // LatestFrame returns null until then.
    for (int i = 0; i < 1000 && !frame; ++i) {
        frame = service.LatestFrame();
        if (!frame) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 640);
    service.Stop();
    EXPECT_FALSE(service.IsRunning());

    // The device is opened on the capture thread: Start returns at once and the failure shows
    // when that thread has ended.
    ThreadedCameraService missing(std::make_unique<WebcamCameraSource>("/dev/video-none"));
    EXPECT_TRUE(missing.Start());
    // The thread ends by itself after the failed open. The error is read once IsRunning is false,
    // when the attempt is known to be over.
    for (int i = 0; i < 1000 && missing.IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(missing.IsRunning());
    EXPECT_NE(missing.LastError().find("/dev/video-none: no such device"), std::string::npos)
        << missing.LastError();
    EXPECT_FALSE(missing.LatestFrame());
    // Started again, it tries again.
    EXPECT_TRUE(missing.Start());
    // Stop is called whether or not the second attempt has already failed, so it must work in both
    // cases.
    missing.Stop();
    EXPECT_FALSE(missing.IsRunning());
    // Stopped, neither capture thread is left, the one that ended by itself included.
    EXPECT_EQ(ProcessThreads::Running(), threadsBefore)
        << ProcessThreads::DescribeNew(threadsBefore, ProcessThreads::Running());
}

// OpenCV would spread the work on a large picture over worker threads of its own, which nothing
// could stop before the process ends; every call runs on the thread that makes it.
TEST(OpenCvThreads, LargePicturesAreWorkedOnByTheCallingThreadAlone) {
    const auto before = ProcessThreads::Running();
    // A 4K picture of more than eight million pixels, so that splitting the work would pay off if
    // it were allowed.
    cv::Mat picture(2160, 3840, CV_8UC4, cv::Scalar(10, 200, 30, 255)), grey, half;
    cv::cvtColor(picture, grey, cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(grey, grey, {9, 9}, 3);
    cv::resize(grey, half, {}, 0.5, 0.5, cv::INTER_AREA);
    EXPECT_EQ(half.cols, 1920);
    // Pool workers stay alive after the call that made them, so one look after the last operation
    // covers the three.
    EXPECT_EQ(ProcessThreads::Running(), before)
        << ProcessThreads::DescribeNew(before, ProcessThreads::Running());
}

TEST(CameraService, IsAnEngineServiceWhoseDefaultIsTheWebcamElseTheSyntheticScene) {
    Services services;
    CameraService& camera = services.Get<CameraService>();
    // Get on a fresh container supplies the default service, with nothing registered beforehand.
    EXPECT_NE(dynamic_cast<ThreadedCameraService*>(&camera), nullptr);
    const bool webcams = !WebcamCameraSource::DeviceNodes().empty();
    // Compared as a prefix, since the node numbers and what follows them depend on the webcams
    // present.
    EXPECT_EQ(camera.Description().rfind(webcams ? "first of: webcam /dev/video" : "synthetic", 0), 0u)
        << camera.Description();
    EXPECT_FALSE(camera.IsRunning()); // opened only when someone starts it
}

TEST(FakeCameraService, GivesOneNewFrameOfItsSourcePerPoll) {
    // An empty picture means a scene without a marker; frames are still produced and counted.
    FakeCameraService camera(std::make_unique<SyntheticCameraSource>(cv::Mat()));
    EXPECT_FALSE(camera.LatestFrame());
    ASSERT_TRUE(camera.Start());
    // A poll is also a step here: the call returns a new frame, so a test that needs one frame
    // twice has to keep the pointer.
    EXPECT_EQ(camera.LatestFrame()->index, 0u);
    EXPECT_EQ(camera.LatestFrame()->index, 1u);
    FakeCameraService broken;
    broken.FailStartWith("no camera");
    EXPECT_FALSE(broken.Start());
    EXPECT_EQ(broken.LastError(), "no camera");
}
