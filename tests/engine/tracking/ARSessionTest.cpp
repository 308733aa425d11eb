// The AR session on the headless engine: the desktop tracker on the real recogniser, its camera
// a synthetic view of a printed marker under a moving perspective. The marker is the surface.
#include "engine/tracking/ARSession.h"
#include "FakeCameraService.h"
#include "PictureConversions.h"
#include "PumpUntil.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Task.h"
#include "engine/core/Transform.h"
#include "engine/tracking/ARCameraBackground.h"
#include "engine/tracking/ARPlaneManager.h"
#include "engine/tracking/ARPoseDriver.h"
#include "engine/tracking/ARRaycastManager.h"
#include "engine/tracking/ARSessionOrigin.h"
#include "engine/tracking/DesktopImageTracker.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticCameraSource.h"
#include "engine/tracking/SyntheticScenery.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <array>
#include <memory>

using namespace Engine;

namespace {

// Build puts this scale on the origin's transform, so the camera object below it moves in scaled
// steps: a local offset of 0.1 is 3 world units.
constexpr float OriginScale = 30;

// Build calls this for the camera's scene and again for the reference library. Both need the same
// arguments, or the tracker would look for a picture that the camera does not show.
cv::Mat MarkerPicture() {
    return SyntheticScenery::Marker({400, 300}, 205);
}

// NoDevice leaves the tracker's camera service pointer null, while NoPictures hands it a fake
// service that has no source behind it.
enum class CameraKind { Marker, NoDevice, NoPictures };

class ARSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The same size as the synthetic camera's pictures, so the view crops nothing and screen
        // pixels can be compared directly with the tracker's picture corners.
        Screen::Current().width = 640;
        Screen::Current().height = 480;
    }
    void TearDown() override {
        // Screen::Current() is shared with tests outside this fixture, so the size set above must
        // not stay behind.
        Screen::Current().width = 1080;
        Screen::Current().height = 1920;
    }

    // "AR Session" with the tracker and the session; `withTracker` false leaves the tracker out.
    void Build(CameraKind kind, bool withTracker = true) {
        auto* host = GameObject::Create("AR Session");
        if (withTracker) {
            // Stays null for NoDevice, and the tracker is then built without a camera service.
            std::unique_ptr<CameraService> camera;
            if (kind == CameraKind::Marker)
                camera = std::make_unique<FakeCameraService>(
                    std::make_unique<SyntheticCameraSource>(MarkerPicture()));
            else if (kind == CameraKind::NoPictures)
                camera = std::make_unique<FakeCameraService>();
            // Loaded by the first Build that adds a tracker and kept for the rest of the process,
            // so later tests share one vocabulary.
            static VocabularyPtr vocabulary =
                MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR).value();
            tracker = host->AddComponent<DesktopImageTracker>(std::move(camera), vocabulary);
            auto library = tracker->CreateRuntimeLibrary();
            // The name and the width in metres come back in the surface test as the plane's name
            // "p" and its size of 0.15.
            library->ScheduleAddImageJob(ZentrelTest::TextureOf(MarkerPicture()), "p", 0.15f);
            // The image is added by a job, so the library is handed to the tracker after that job
            // is done. ASSERT_TRUE returns from the function it stands in, which is why Build has
            // to return void.
            ASSERT_TRUE(ZentrelTest::PumpUntil([&] { return library->pendingJobCount() == 0; }));
            tracker->SetReferenceLibrary(library);
        }
        // On the same object as the tracker, so switching that object off and on reaches both
        // components.
        session = host->AddComponent<ARSession>();

        auto* origin = GameObject::Create("AR Session Origins");
        planes = origin->AddComponent<ARPlaneManager>();
        planes->session = session;
        raycaster = origin->AddComponent<ARRaycastManager>();
        // A child of the origin, so the origin's scale applies to the camera's position as well as
        // to what it looks at.
        auto* cameraObject = GameObject::Create("AR Camera", origin);
        camera = cameraObject->AddComponent<Camera>();
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 80;
        origin->AddComponent<ARSessionOrigin>()->camera = camera;
        raycaster->camera = camera;
        cameraObject->AddComponent<ARPoseDriver>()->session = session;
        cameraObject->AddComponent<ARCameraBackground>()->session = session;
        origin->transform().localScale = Vector3::One() * OriginScale;
    }

    // This merely starts the coroutine. The state moves on as the engine is stepped, so a caller
    // has to run or pump the engine before looking at the result.
    void Check() { session->StartCoroutine(session->CheckAvailability()); }

    // Steps until the session reports a surface.
    ARPlane* Surface() {
        // EXPECT_TRUE and not ASSERT_TRUE, because this method returns a value. When no surface
        // comes in time the result is null, so callers check the pointer first.
        EXPECT_TRUE(ZentrelTest::PumpUntil([&] { return !planes->trackables().empty(); }));
        engine.Step(1.0f / 60);
        return planes->trackables().empty() ? nullptr : planes->trackables().front();
    }

    // Where the plane's outline corners land on the screen, in picture pixels (rows down),
    // in the tracker's order (the marker's top-left, top-right, bottom-right, bottom-left).
    std::array<Vector2, 4> ProjectedCorners(const ARPlane& plane) {
        const Vector2 e = plane.extents();
        // The outline lies in the plane's own xz plane with +z towards the marker's top edge. For
        // a size of 0.15 by 0.1125 the extents are half of that, so the top-left corner is
        // (-0.075, 0, 0.05625).
        const std::array<Vector3, 4> local{{{-e.x, 0, e.y}, {e.x, 0, e.y}, {e.x, 0, -e.y}, {-e.x, 0, -e.y}}};
        std::array<Vector2, 4> out{};
        for (int i = 0; i < 4; ++i) {
            const Vector3 s = camera->WorldToScreenPoint(plane.transform().TransformPoint(local[i]));
            // Screen points count y from the bottom and picture rows count from the top: at height
            // 480, a screen y of 400 becomes row 80.
            out[i] = {s.x, static_cast<float>(Screen::Current().height) - s.y};
        }
        return out;
    }

    // The largest distance in pixels between a projected corner and the recognised one. Corners
    // are paired by index, so both arrays must keep the same order; a turned or mirrored pose
    // therefore shows as a large error.
    float WorstCornerError(const ARPlane& plane) {
        const auto projected = ProjectedCorners(plane);
        const auto& seen = tracker->trackables().front()->imageCorners();
        float worst = 0;
        for (int i = 0; i < 4; ++i)
            worst = std::max(worst, (projected[i] - seen[i]).Length());
        return worst;
    }

    // The pointers below are set by Build and own nothing. A second Build in one test overwrites
    // them, except that tracker keeps its old value when Build is told to leave the tracker out.
    Engine::Engine engine;
    DesktopImageTracker* tracker = nullptr;
    ARSession* session = nullptr;
    ARPlaneManager* planes = nullptr;
    ARRaycastManager* raycaster = nullptr;
    Camera* camera = nullptr;
};

TEST_F(ARSessionTest, AvailabilityIsReadyOnlyWithACameraThatGivesPicturesInTime) {
    struct Case {
        const char* name;
        CameraKind kind;
        bool withTracker;
        ARSessionState after;
    };
    // The cases share one engine. In the last one the camera kind has no effect, since Build reads
    // it just when it adds a tracker.
    for (const Case& c : {Case{"camera", CameraKind::Marker, true, ARSessionState::SessionTracking},
                          Case{"no camera device", CameraKind::NoDevice, true, ARSessionState::Unsupported},
                          Case{"no tracker", CameraKind::NoDevice, false, ARSessionState::Unsupported}}) {
        SCOPED_TRACE(c.name);
        Build(c.kind, c.withTracker);
        EXPECT_EQ(session->state(), ARSessionState::None);
        Check();
        engine.RunFor(0.2);
        EXPECT_EQ(session->state(), c.after);
        // The reason is filled exactly when the state is Unsupported.
        EXPECT_EQ(session->unsupportedReason().empty(), c.after != ARSessionState::Unsupported);
        // On and off with its object.
        if (c.after == ARSessionState::SessionTracking) {
            // Switching off falls back to Ready and not to None: availability is already known, so
            // switching on resumes tracking without another Check.
            session->gameObject().SetActive(false);
            EXPECT_EQ(session->state(), ARSessionState::Ready);
            EXPECT_FALSE(tracker->IsEnabled());
            session->gameObject().SetActive(true);
            EXPECT_EQ(session->state(), ARSessionState::SessionTracking);
            EXPECT_TRUE(tracker->IsEnabled());
        }
        // The next case creates roots with the same names, so both are removed and a frame is run
        // before it builds its own.
        for (const char* root : {"AR Session", "AR Session Origins"})
            engine.Destroy(engine.activeScene().FindRoot(root));
        engine.Step(1.0f / 60);
    }
}

TEST_F(ARSessionTest, ACameraWithoutPicturesIsUnsupportedOnceTheTimeOutRunsOut) {
    Build(CameraKind::NoPictures);
    // The two runs end on either side of the limit: 2.9 seconds is still checking, and 2.9 + 0.2 =
    // 3.1 seconds is past it.
    session->availabilityTimeout = 3;
    Check();
    engine.RunFor(2.9);
    EXPECT_EQ(session->state(), ARSessionState::CheckingAvailability);
    engine.RunFor(0.2);
    EXPECT_EQ(session->state(), ARSessionState::Unsupported);
    EXPECT_EQ(session->unsupportedReason(), "no camera picture within the time-out");
}

TEST_F(ARSessionTest, TheMarkerIsASurfaceTheCameraImageLinesUpWithAndRaysHitInsideItsOutline) {
    Build(CameraKind::Marker);
    Check();
    ARPlane* plane = Surface();
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->name, "p");
    EXPECT_NEAR(plane->size.x, 0.15f, 1e-4f);
    // The height follows from the picture's shape: 0.15 × 300 / 400 = 0.1125.
    EXPECT_NEAR(plane->size.y, 0.15f * 300 / 400, 1e-4f);
    // The first marker is the world: at the origin, its face the ground, the camera above it.
    EXPECT_NEAR((plane->transform().position() - Vector3{}).Length(), 0, 1e-4f);
    EXPECT_NEAR(plane->transform().up().y, 1, 1e-4f);
    EXPECT_GT(camera->transform().position().y, 0);
    EXPECT_TRUE(camera->HasCustomProjection());
    EXPECT_EQ(camera->clearFlags, Camera::ClearFlags::Background);

    // The pose and the lens together put the outline where the recogniser saw the marker.
    EXPECT_LT(WorstCornerError(*plane), 4.0f);

    // A ray through the outline's centre hits it there; one just past its edge misses.
    const Vector3 centre = camera->WorldToScreenPoint(plane->transform().position());
    std::vector<ARRaycastHit> hits;
    ASSERT_TRUE(raycaster->Raycast(Vector2{centre.x, centre.y}, hits));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_LT((hits[0].position - plane->transform().position()).Length(), 0.01f);
    EXPECT_GT(hits[0].distance, 0);
    EXPECT_NEAR((hits[0].rotation * Vector3::Up()).y, 1, 1e-4f);
    // With extents.x at 0.075, the factor 1.1 gives 0.0825, which is on the plane's ground but
    // 0.0075 outside the outline.
    const Vector3 past =
        camera->WorldToScreenPoint(plane->transform().TransformPoint({plane->extents().x * 1.1f, 0, 0}));
    EXPECT_FALSE(raycaster->Raycast(Vector2{past.x, past.y}, hits));
    // The vector still held the hit from the first ray, so a miss has to clear it.
    EXPECT_TRUE(hits.empty());
    // Near a corner and not just near an edge, so the whole rectangle has to count as inside.
    const Vector3 inside = camera->WorldToScreenPoint(
        plane->transform().TransformPoint({plane->extents().x * 0.9f, 0, plane->extents().y * 0.9f}));
    EXPECT_TRUE(raycaster->Raycast(Vector2{inside.x, inside.y}, hits));

    // The perspective moves: the surface stays the world, the camera moves over it, and the
    // outline still lies on the marker.
    const Vector3 before = camera->transform().position();
    // The count is taken first and the wait is for 20 more recognised frames, so the comparison
    // rests on new pictures and not on elapsed time.
    const std::uint64_t recognised = tracker->recognisedFrames();
    ASSERT_TRUE(
        ZentrelTest::PumpAlongsideJobsUntil([&] { return tracker->recognisedFrames() >= recognised + 20; }));
    engine.Step(1.0f / 60);
    EXPECT_GT((camera->transform().position() - before).Length(), 0.05f);
    EXPECT_NEAR((plane->transform().position() - Vector3{}).Length(), 0, 1e-4f);
    EXPECT_LT(WorstCornerError(*plane), 4.0f);
}

TEST_F(ARSessionTest, TheProjectionFollowsTheLensAndTheCropOfTheView) {
    CameraIntrinsics k;
    // The principal point is 10 pixels off the picture's centre (320, 240) both ways, so a
    // projection that assumed a centred lens would fail.
    k.fx = 500, k.fy = 500, k.cx = 330, k.cy = 230, k.width = 640, k.height = 480;
    // A point on the optical axis lands on the principal point; one off it by fx pixels per metre.
    struct Case {
        float viewW, viewH;
    };
    // One view of the picture's own shape, one that cuts its sides and one that cuts its top and
    // bottom.
    for (const Case& c : {Case{640, 480}, Case{1080, 1920}, Case{1280, 480}}) {
        SCOPED_TRACE(c.viewW);
        const Matrix4x4 p = ARCameraBackground::ProjectionFor(k, c.viewW, c.viewH, 0.1f, 80);
        // The larger ratio makes the picture cover the view. For 1080 by 1920 it is max(1.6875, 4)
        // = 4, so 270 of the 640 columns show and 185 are cut on either side.
        const float s = std::max(c.viewW / 640, c.viewH / 480);
        // With the lens above, the second point belongs at u = 500 × 0.3 / 1.5 + 330 = 430 and v =
        // 230 + 500 × 0.2 / 1.5 ≈ 296.7.
        for (const Vector3 point : {Vector3{0, 0, 2}, Vector3{0.3f, -0.2f, 1.5f}}) {
            const Vector3 ndc = p.MultiplyPoint(point);
            // In picture pixels, rows down, through the centred crop.
            const float u = (ndc.x + 1) / 2 * c.viewW / s + (640 - c.viewW / s) / 2;
            const float v = (1 - ndc.y) / 2 * c.viewH / s + (480 - c.viewH / s) / 2;
            EXPECT_NEAR(u, k.fx * point.x / point.z + k.cx, 1e-2f);
            EXPECT_NEAR(v, k.cy - k.fy * point.y / point.z, 1e-2f);
        }
    }
}

} // namespace
