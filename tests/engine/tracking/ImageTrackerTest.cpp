// The tracking service on the headless engine with the fake tracker: the run-time library's
// background checks, and the added / updated / removed reports with their lost time-out.
#include "FakeCameraService.h"
#include "FakeImageTracker.h"
#include "MatPictures.h"
#include "PumpUntil.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ThreadPool.h"
#include "engine/core/Transform.h"
#include "engine/media/EncodedPicture.h"
#include "engine/storage/DiskCache.h"
#include "engine/tracking/DesktopImageTracker.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/SyntheticScenery.h"
#include "engine/tracking/ThreadedCameraService.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Engine::AddReferenceImageJobStatus;
using Engine::FakeImageTracker;
using Engine::TrackedImagesChangedEventArgs;
using Engine::TrackingState;

namespace {

// Byte values climb by 7 and wrap at 256 (0, 7, ... 252, 3, ...), so the picture has varied
// pixels. The default 64 × 32 makes a reference half as high as it is wide.
Engine::TexturePtr Picture(int w = 64, int h = 32) {
    auto t = std::make_shared<Engine::Texture>(w, h);
    for (std::size_t i = 0; i < t->pixels().size(); ++i)
        t->pixels()[i] = static_cast<std::uint8_t>(i * 7);
    return t;
}

// Turns log lines and tracker reports into short strings that tests compare directly. Both
// listeners write into vectors of the fixture, and the tests move time on themselves through the
// engine.
class ImageTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        logListener = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& line) {
            // Warnings get "W " and any other level "I ", so a test can tell a refusal from plain
            // information by the prefix.
            log.push_back((level == Engine::LogLevel::Warning ? "W " : "I ") + line);
        });
        tracker = Engine::GameObject::Create("Session")->AddComponent<FakeImageTracker>();
        trackerListener =
            tracker->trackedImagesChanged.Listen([this](const TrackedImagesChangedEventArgs& e) {
                for (auto& a : e.added)
                    events.push_back("added " + a->referenceImageName());
                // The suffix marks an image that is out of sight but not yet given up; a plain
                // "updated" means it is in view.
                for (auto& u : e.updated)
                    events.push_back("updated " + u->referenceImageName() +
                                     (u->trackingState() == TrackingState::Limited ? " limited" : ""));
                for (auto& r : e.removed)
                    events.push_back("removed " + r->referenceImageName());
            });
    }
    void TearDown() override { logListener.Reset(); }

    // A library holding "a" (0.2 m wide) once its check is done, assigned to the tracker.
    void LibraryWithA() {
        // The tracker gets the library after the check is done, so no frame is compared with a
        // half-filled one. The 64 × 32 picture at 0.2 m wide gives a height of 0.1 m.
        auto library = tracker->CreateRuntimeLibrary();
        library->ScheduleAddImageJob(Picture(), "a", 0.2f);
        ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return library->pendingJobCount() == 0; }));
        tracker->SetReferenceLibrary(library);
    }
    // Empties the list as it returns it, so each expectation covers just what happened since the
    // previous call.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

    // Declared first, so it exists before SetUp creates objects and is destroyed last, after the
    // listeners below have been dropped.
    Engine::Engine engine;
    FakeImageTracker* tracker = nullptr;
    std::vector<std::string> log, events;
    Engine::Subscription logListener;
    Engine::Subscription trackerListener;
};

TEST_F(ImageTrackerTest, LibraryChecksPicturesInTheBackgroundAndLogsQualityOrRefusal) {
    auto library = tracker->CreateRuntimeLibrary();
    ASSERT_TRUE(library->IsMutable());
    // Quality and refusal are set before scheduling, because a worker may run the check at any
    // moment after that.
    tracker->checks->quality = 73;
    tracker->checks->Refuse("plain", "too few distinctive features");
    auto good = library->ScheduleAddImageJob(Picture(100, 50), "good", 0.15f);
    auto plain = library->ScheduleAddImageJob(Picture(), "plain", 0.15f);
    // Scheduling never waits for the check.
    EXPECT_EQ(good.status(), AddReferenceImageJobStatus::Pending);
    EXPECT_EQ(library->pendingJobCount(), 2u);
    ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return library->pendingJobCount() == 0; }));
    EXPECT_EQ(good.status(), AddReferenceImageJobStatus::Success);
    EXPECT_EQ(good.quality(), 73);
    EXPECT_EQ(plain.status(), AddReferenceImageJobStatus::ErrorInvalidImage);
    EXPECT_EQ(plain.reason(), "too few distinctive features");
    // The refused picture leaves no entry behind; its result lives in the job and the log.
    ASSERT_EQ(library->count(), 1u);
    EXPECT_EQ(library->images()[0].name, "good");
    EXPECT_FLOAT_EQ(library->images()[0].size.x, 0.15f);
    EXPECT_FLOAT_EQ(library->images()[0].size.y, 0.075f); // the picture's proportions
    EXPECT_NE(std::find(log.begin(), log.end(), "I Reference image 'good' added, quality 73"), log.end());
    EXPECT_NE(
        std::find(log.begin(), log.end(), "W Reference image 'plain' refused: too few distinctive features"),
        log.end());
}

// A catalogue's worth of pictures: a few are copied out and checked at a time, the rest wait
// with their texture and are checked as it is when their turn comes.
TEST_F(ImageTrackerTest, ALargeBatchWaitsItsTurnAndIsCheckedAsItIsThen) {
    auto library = tracker->CreateRuntimeLibrary();
    std::vector<Engine::TexturePtr> pictures;
    for (int i = 0; i < 100; ++i) {
        pictures.push_back(Picture());
        library->ScheduleAddImageJob(pictures.back(), "p" + std::to_string(i), 0.1f);
    }
    EXPECT_EQ(library->pendingJobCount(), 100u);
    // Empties the last texture after it was scheduled. Had its pixels been copied at scheduling,
    // "p99" would pass and the count would be 100; its check comes late enough to see the empty
    // picture.
    pictures.back()->SetPixels(0, 0, {});
    ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return library->pendingJobCount() == 0; }));
    EXPECT_EQ(library->count(), 99u);
    EXPECT_EQ(library->refusedCount(), 1u);
    EXPECT_NE(std::find(log.begin(), log.end(), "W Reference image 'p99' refused: the picture has no pixels"),
              log.end());
}

TEST_F(ImageTrackerTest, BadArgumentsAreRefusedAtOnceWithAWarning) {
    struct Case {
        const char* name;
        Engine::TexturePtr picture;
        float width;
        bool mutableLibrary;
    };
    // One fault per row, with the other arguments valid, so a refusal can be put down to that
    // fault alone.
    const Case cases[] = {{"zero-width", Picture(), 0.0f, true},
                          {"negative-width", Picture(), -1.0f, true},
                          {"no-picture", nullptr, 0.1f, true},
                          {"empty-picture", std::make_shared<Engine::Texture>(), 0.1f, true},
                          {"", Picture(), 0.1f, true},
                          {"fixed-library", Picture(), 0.1f, false}};
    for (const auto& c : cases) {
        // Must come before the library is created, since the flag decides then whether the library
        // gets a check index.
        tracker->mutableLibrary = c.mutableLibrary;
        auto library = tracker->CreateRuntimeLibrary();
        EXPECT_EQ(library->IsMutable(), c.mutableLibrary);
        // Drops the lines of earlier cases, so that the size of 1 below means one warning for this
        // job.
        log.clear();
        auto job = library->ScheduleAddImageJob(c.picture, c.name, c.width);
        // No pumping between scheduling and this line: the refusal is already in the job when the
        // call returns.
        EXPECT_EQ(job.status(), AddReferenceImageJobStatus::ErrorInvalidImage) << c.name;
        EXPECT_EQ(library->pendingJobCount(), 0u) << c.name;
        ASSERT_EQ(log.size(), 1u) << c.name;
        // With a start position of 0, rfind can match just at the beginning, which makes this a
        // prefix test; the reason after it is left open.
        EXPECT_EQ(log[0].rfind("W Reference image '" + std::string(c.name) + "' refused: ", 0), 0u) << log[0];
    }
}

TEST_F(ImageTrackerTest, ReportsAddedUpdatedAndRemovedOnlyAfterTheLostTimeOut) {
    LibraryWithA();
    tracker->lostTimeout = 0.5f;
    tracker->Show("a", {0.1f, 0, 0.5f});
    // Visible but unknown to the library, so the tracker must drop it; the single "added a" below
    // shows that it did.
    tracker->Show("not-in-library");
    engine.Step();
    ASSERT_EQ(TakeEvents(), std::vector<std::string>{"added a"});
    auto images = tracker->trackables();
    ASSERT_EQ(images.size(), 1u);
    // A Ref rather than a plain pointer, because the object is destroyed further down and the test
    // then asks the Ref whether it is still there.
    Engine::Ref<Engine::TrackedImage> image = images[0];
    // Extents are half the size: 0.2 m wide gives 0.1, and the height of 0.1 m gives 0.05.
    EXPECT_FLOAT_EQ(image->extents().x, 0.1f);
    EXPECT_FLOAT_EQ(image->extents().y, 0.05f);
    EXPECT_FLOAT_EQ(image->transform().position().z, 0.5f);
    EXPECT_EQ(image->trackingState(), TrackingState::Tracking);

    engine.Step(); // same pose: nothing to say
    EXPECT_TRUE(TakeEvents().empty());
    tracker->Show("a", {0.2f, 0, 0.5f});
    engine.Step();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"updated a"});
    EXPECT_FLOAT_EQ(image->transform().position().x, 0.2f);

    // Out of sight for a moment: limited, same pose, and back without a new "added".
    tracker->Hide("a");
    // 0.3 s stays below the 0.5 s time-out. The state changes once, so many steps without a
    // sighting still give a single report.
    engine.RunFor(0.3);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"updated a limited"});
    EXPECT_EQ(image->trackingState(), TrackingState::Limited);
    tracker->Show("a", {0.2f, 0, 0.5f});
    // Being seen again must restart the lost time. If the 0.3 s above still counted, the 0.45 s
    // below would bring it to 0.75 and the image would be removed too early.
    engine.Step();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"updated a"});

    // Gone for longer than the time-out: removed, its object destroyed.
    tracker->Hide("a");
    engine.RunFor(0.45);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"updated a limited"});
    // Brings the time out of sight to about 0.55 s, just past the limit, so the removal falls
    // within this short run.
    engine.RunFor(0.1);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"removed a"});
    // One more step before looking at the Ref, so that the destruction has taken effect.
    engine.Step();
    EXPECT_FALSE(image);
    EXPECT_TRUE(tracker->trackables().empty());

    // After a removal the same name starts over as a new image, unlike the short absence above,
    // which went on with the old one.
    tracker->Show("a");
    engine.Step();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"added a"});
}

TEST_F(ImageTrackerTest, ReportsNothingWhileDisabledOrWithoutALibraryAndResetFindsTheImageAnew) {
    tracker->Show("a");
    engine.Step();
    EXPECT_TRUE(TakeEvents().empty()); // no library yet
    LibraryWithA();
    // The library was assigned after its pumping ended and no step has run since, so "a" cannot
    // have been reported before tracking goes off.
    tracker->SetEnabled(false);
    engine.RunFor(0.2);
    EXPECT_TRUE(TakeEvents().empty());
    tracker->SetEnabled(true);
    engine.Step();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"added a"});
    // The removal is reported during the call itself, without a step. The image is still shown, so
    // the next step finds it again as new.
    tracker->ResetTracking();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"removed a"});
    engine.Step();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"added a"});
}

} // namespace

namespace {

// The desktop tracker without a working camera or vocabulary says why, and shows camera frames
// whether or not tracking is on.
TEST(DesktopImageTrackerTest, SaysWhyItCannotWorkAndShowsFramesEvenWhileOff) {
    Engine::Engine engine;
    const auto loaded = Engine::MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR);
    ASSERT_TRUE(loaded) << loaded.error();
    const Engine::VocabularyPtr& vocabulary = *loaded;

    auto broken = std::make_unique<Engine::FakeCameraService>();
    // Set before the tracker takes the service over; the reason is read below without any engine
    // step in between.
    broken->FailStartWith("no such device");
    auto* noCamera = Engine::GameObject::Create("A")->AddComponent<Engine::DesktopImageTracker>(
        std::move(broken), vocabulary);
    EXPECT_NE(noCamera->unavailableReason().find("no such device"), std::string::npos);
    // Adding pictures depends on the vocabulary and not on the camera: this library is mutable
    // without a working camera, while the one below, without a vocabulary, is not.
    EXPECT_TRUE(noCamera->CreateRuntimeLibrary()->IsMutable());

    auto* noVocabulary = Engine::GameObject::Create("B")->AddComponent<Engine::DesktopImageTracker>(
        std::make_unique<Engine::FakeCameraService>(), nullptr, "the marker vocabulary is missing");
    EXPECT_EQ(noVocabulary->unavailableReason(), "the marker vocabulary is missing");
    EXPECT_FALSE(noVocabulary->CreateRuntimeLibrary()->IsMutable());

    auto camera = std::make_unique<Engine::FakeCameraService>();
    // Kept before the move, since the tracker owns the service afterwards; it is the test's way to
    // push frames and is valid as long as the tracker keeps the service.
    auto* feed = camera.get();
    auto* working = Engine::GameObject::Create("C")->AddComponent<Engine::DesktopImageTracker>(
        std::move(camera), vocabulary);
    working->SetEnabled(false);
    EXPECT_EQ(working->unavailableReason(), "");
    Engine::CameraFrame frame;
    frame.width = 4;
    frame.height = 2;
    // Four columns, two rows and four channels make 32 bytes of the same value, so byte 5 below,
    // the green of the second pixel, must read 200.
    frame.rgba.assign(4 * 2 * 4, 200);
    feed->PushFrame(frame);
    engine.Step();
    ASSERT_EQ(working->cameraTexture()->width(), 4);
    EXPECT_EQ(working->cameraTexture()->pixels()[5], 200);
    EXPECT_EQ(working->recognisedFrames(), 0u); // off: shown, not searched
}

// A marker kept in the download cache is added from the features its first check kept beside
// it: not decoded again, and nothing of a damaged or missing features file is trusted.
TEST(DesktopImageTrackerTest, KeptFeaturesStandInForThePictureAndADamagedCopyIsCheckedAnew) {
    namespace fs = std::filesystem;
    Engine::Engine engine;
    const auto loaded = Engine::MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR);
    ASSERT_TRUE(loaded) << loaded.error();
    const Engine::VocabularyPtr& vocabulary = *loaded;
    // The process id keeps test runs at the same time out of each other's folder; the removal
    // below clears what an earlier process with that id may have left.
    const fs::path folder =
        fs::temp_directory_path() / ("zentrel-kept-features-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    std::ifstream in(fs::path(ZENTREL_SOURCE_DIR) / "tools/backend/seed/media/marker-1.jpg",
                     std::ios::binary);
    const std::vector<std::uint8_t> jpeg((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    // A file that cannot be opened yields an empty vector here, so this stops the test before an
    // empty body is stored.
    ASSERT_FALSE(jpeg.empty());
    Engine::DiskCache cache(folder.string(), 1 << 24);
    const std::string url = "http://pics/marker-1.jpg";
    const auto entry = cache.Store(url, jpeg, "\"v1\"", "");
    ASSERT_TRUE(entry);
    // The path belongs to the cached address, so each visit below looks for the features in the
    // same place.
    const std::string features = cache.DerivedFile(url, "features");
    const auto picture = Engine::EncodedPicture::InCacheFile(entry->file, features);

    // Each visit of the scanner: a new tracker and library, the same kept picture.
    auto add = [&](const std::string& name) {
        auto* tracker = Engine::GameObject::Create(name)->AddComponent<Engine::DesktopImageTracker>(
            std::make_unique<Engine::FakeCameraService>(), vocabulary);
        auto library = tracker->CreateRuntimeLibrary();
        auto job = library->ScheduleAddImageJob(picture, "1", 0.2f);
        EXPECT_TRUE(ZentrelTest::PumpUntil([&] { return job.IsDone(); }, 30));
        // The pair holds its own copy of the image list, so callers can read it after the local
        // library pointer is gone.
        return std::make_pair(job, library->images());
    };
    auto [first, firstImages] = add("first");
    ASSERT_EQ(first.status(), AddReferenceImageJobStatus::Success) << first.reason();
    ASSERT_TRUE(fs::exists(features)) << "an accepted picture keeps its features";
    ASSERT_EQ(firstImages.size(), 1u);

    // The picture itself gone: the kept features alone make the reference, of the same size.
    const auto body = fs::path(entry->file);
    // Renamed instead of deleted, because the later steps need the picture back. With the body
    // away, a success can come from the features file alone.
    fs::rename(body, body.string() + ".away");
    auto [kept, keptImages] = add("kept");
    EXPECT_EQ(kept.status(), AddReferenceImageJobStatus::Success) << kept.reason();
    // The score has to come out of the kept file as well, as there is no picture left to measure
    // it from.
    EXPECT_EQ(kept.quality(), first.quality());
    ASSERT_EQ(keptImages.size(), 1u);
    EXPECT_FLOAT_EQ(keptImages[0].size.y, firstImages[0].size.y);

    // Damaged features are not used: without the picture nothing is added, with it the picture
    // is checked anew and its features kept again.
    {
        // Opening for both reading and writing keeps the contents, so one byte near the end is
        // overwritten and the length stays the same: the damage cannot be noticed by size. The
        // block closes the file, and so flushes it, before the next visit reads it.
        std::fstream io(features, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(-3, std::ios::end);
        io.put('\x5a');
    }
    auto [unread, unreadImages] = add("unread");
    EXPECT_EQ(unread.status(), AddReferenceImageJobStatus::ErrorInvalidImage);
    EXPECT_TRUE(unreadImages.empty());
    fs::rename(body.string() + ".away", body);
    auto [anew, anewImages] = add("anew");
    EXPECT_EQ(anew.status(), AddReferenceImageJobStatus::Success) << anew.reason();
    // The picture is taken away once more, so this success proves that the visit before it
    // replaced the damaged features with good ones.
    fs::rename(body, body.string() + ".away");
    EXPECT_EQ(add("again").first.status(), AddReferenceImageJobStatus::Success) << "kept again";
    fs::remove_all(folder);
}

// A catalogue being added while the camera films one of its markers: the filmed picture's check
// comes among the first few instead of after every picture downloaded before it, and the marker
// is reported only once that check has accepted it.
TEST(DesktopImageTrackerTest, ThePictureInViewIsCheckedFirstAndReportedOnlyOnceAccepted) {
    Engine::Engine engine;
    // Two workers keep the number of checks running at once small, so the order in which they are
    // picked decides the order of acceptance. Set before the tracker and library exist, so their
    // jobs go to this pool.
    engine.services().Set<Engine::JobExecutor>(std::make_unique<Engine::ThreadPool>(2));
    const auto loaded = Engine::MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR);
    ASSERT_TRUE(loaded) << loaded.error();
    const Engine::VocabularyPtr& vocabulary = *loaded;
    // Near the end of the batch on purpose: checked in the order of adding, picture 250 would come
    // after 250 others.
    constexpr int kPictures = 300, kInView = 250;
    // The same number must give the same picture, because marker 250 is drawn once for the camera
    // and again for the catalogue.
    auto marker = [](int i) { return Engine::SyntheticScenery::Marker({240, 180}, 7000 + i); };
    auto* tracker = Engine::GameObject::Create("Scanner")->AddComponent<Engine::DesktopImageTracker>(
        std::make_unique<Engine::ThreadedCameraService>(
            std::make_unique<Engine::SyntheticCameraSource>(marker(kInView))),
        vocabulary);
    auto library = tracker->CreateRuntimeLibrary();
    tracker->SetReferenceLibrary(library);
    // Waits for a searched frame while the library is still empty, so the camera's view is already
    // being processed when the catalogue arrives.
    ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return tracker->recognisedFrames() > 0; }, 30));

    // All added in one frame, as a downloaded catalogue is.
    std::vector<Engine::EncodedPicturePtr> pictures;
    // Encoding is finished before the first job is scheduled; the loop after it then does nothing
    // but schedule, with no pumping between the jobs.
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back(Engine::EncodedPicture::InMemory(MatPictures::Jpeg(marker(i), 90)));
    std::vector<Engine::AddReferenceImageJob> jobs;
    for (int i = 0; i < kPictures; ++i)
        jobs.push_back(
            library->ScheduleAddImageJob(pictures[static_cast<std::size_t>(i)], std::to_string(i), 0.15f));
    std::vector<std::string> reported;
    // Names are the pictures' numbers, so the reported name leads straight to its job. The status
    // is checked inside the report, since by the end of the wait a late acceptance would look the
    // same as one in time.
    auto listener = tracker->trackedImagesChanged.Listen([&](const TrackedImagesChangedEventArgs& e) {
        for (const auto& image : e.added) {
            const int i = std::stoi(image->referenceImageName());
            EXPECT_EQ(jobs[static_cast<std::size_t>(i)].status(), AddReferenceImageJobStatus::Success)
                << i << " reported before its check accepted it";
            reported.push_back(image->referenceImageName());
        }
    });
    ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return !reported.empty(); }, 60))
        << library->count() << " of " << kPictures << " checked";
    // The camera shows a single marker, so a second name here would be a false match.
    EXPECT_EQ(reported, std::vector<std::string>{std::to_string(kInView)});
    const auto& accepted = library->images();
    const auto at = std::find_if(accepted.begin(), accepted.end(), [](const Engine::ReferenceImage& r) {
        return r.name == std::to_string(kInView);
    });
    // Ends the test if the picture is not in the list, so the position below is not computed from
    // the end iterator.
    ASSERT_NE(at, accepted.end());
    // Relies on the list being in order of acceptance. A few may come before it, as checks already
    // under way are not put back, but a position near 250 would mean that the view had no
    // influence.
    EXPECT_LT(at - accepted.begin(), 10)
        << "the picture in view was the " << at - accepted.begin() + 1 << "th accepted";
}

} // namespace
