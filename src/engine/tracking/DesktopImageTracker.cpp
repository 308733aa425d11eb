/*
 * Shows camera frames on a texture and searches them for markers, one at a time, in a job.
 * PumpCamera copies each new frame to the texture and starts a search if none is running; the
 * job's callback stores the result, and TakeSightings hands it over once. RecognizerIndex connects
 * a picture library to a recogniser, which OnLibraryChanged then shares with a new MarkerTracker.
 * A generation number, raised at each library change, keeps results of older searches out.
 */
#include "engine/tracking/DesktopImageTracker.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/tracking/CameraSourceFactory.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/MarkerTracker.h"
#include "engine/tracking/PictureTriage.h"
#include "engine/tracking/ReferenceFeaturesFile.h"
#include "engine/tracking/ThreadedCameraService.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// Checks pictures for, and indexes them into, one recogniser.
class RecognizerIndex : public ReferenceImageIndex {
public:
    // The recogniser is shared: the library adds pictures to it through this class, and the
    // tracker made in OnLibraryChanged searches with the same object.
    explicit RecognizerIndex(std::shared_ptr<MarkerRecognizer> recognizer)
        : recognizer(std::move(recognizer)) {}

    ReferenceImageCheck Add(const ReferenceImagePicture& picture) override {
        const ReferenceQuality q =
            recognizer->AddReference(picture.name, Grey(picture), picture.widthInMeters);
        return {q.IsAccepted(), q.score, q.refusal};
    }

    ReferenceImageCheck AddAndKeep(const ReferenceImagePicture& picture,
                                   const std::string& keptFile) override {
        // Extraction is done apart from adding here, so that the features can be written to the
        // file as well as given to the recogniser.
        ReferenceFeatures features = recognizer->ExtractFeatures(Grey(picture));
        // A copy for the file: adding assesses the picture, and doing that twice would run its
        // near-twin search twice.
        const ReferenceFeatures kept = features;
        const ReferenceQuality q =
            recognizer->AddReference(picture.name, std::move(features), picture.widthInMeters);
        // Kept only when accepted: a refused picture is checked again next time, at no loss.
        if (q.IsAccepted() && !ReferenceFeaturesFile::Write(keptFile, kept, Extraction()))
            Log::Info("The features of '{0}' could not be kept in {1}", picture.name, keptFile);
        return {q.IsAccepted(), q.score, q.refusal};
    }

    std::optional<ReferenceImageCheck> AddKept(const std::string& name, float widthInMeters,
                                               const std::string& keptFile) override {
        auto features = ReferenceFeaturesFile::Read(keptFile, Extraction());
        // An empty optional means the file gave no usable features, which differs from a picture
        // that was checked and refused.
        if (!features) return std::nullopt;
        // Taken before the features are moved into the recogniser.
        const int width = features->width, height = features->height;
        const ReferenceQuality q = recognizer->AddReference(name, std::move(*features), widthInMeters);
        return ReferenceImageCheck{q.IsAccepted(), q.score, q.refusal, width, height};
    }

    int workingSide() const override { return recognizer->settings().referenceMaxSide; }

    std::shared_ptr<MarkerRecognizer> recognizer;

private:
    static cv::Mat Grey(const ReferenceImagePicture& picture) {
        // Wraps the picture's own bytes without copying, so the matrix must not outlive the
        // picture. The cast is there because cv::Mat takes a non-const pointer. The RGBA path
        // below returns a matrix with its own memory.
        if (!picture.grey.empty())
            return cv::Mat(picture.height, picture.width, CV_8UC1,
                           const_cast<std::uint8_t*>(picture.grey.data()));
        cv::Mat rgba(picture.height, picture.width, CV_8UC4, const_cast<std::uint8_t*>(picture.rgba.data()));
        cv::Mat grey;
        cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
        return grey;
    }
    // Kept features are only as good as the settings they were extracted with.
    std::string Extraction() const {
        const auto& s = recognizer->settings();
        // The same text goes to Write and Read, so both must build it here. 1000 features at a
        // side of 640 give "orb 1000 640".
        return "orb " + std::to_string(s.referenceFeatures) + " " + std::to_string(s.referenceMaxSide);
    }
};

// OpenCV's camera looks along +z with y down; ours along +z with y up. Flipping y on both the
// camera's and the marker's axes keeps the rotation proper.
Quaternion ToQuaternion(const cv::Matx33d& cv) {
    // Entries with exactly one index on the y axis change sign. The middle entry is flipped twice
    // and so keeps its own.
    const double m[3][3] = {
        {cv(0, 0), -cv(0, 1), cv(0, 2)}, {-cv(1, 0), cv(1, 1), -cv(1, 2)}, {cv(2, 0), -cv(2, 1), cv(2, 2)}};
    double w, x, y, z;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    // Each branch divides by four times one quaternion component, and the tests pick one that is
    // well away from zero. The identity has trace 3, so s is 4 and w is 1. A half turn about x has
    // the diagonal 1, -1, -1 and trace -1: dividing by w would fail there, so the next branch
    // takes x = 1 and w = 0.
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        w = 0.25 * s;
        x = (m[2][1] - m[1][2]) / s;
        y = (m[0][2] - m[2][0]) / s;
        z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25 * s;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25 * s;
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

} // namespace

DesktopImageTracker::DesktopImageTracker(std::unique_ptr<CameraService> camera, VocabularyPtr vocabulary,
                                         std::string problem)
    : m_Camera(std::move(camera)), m_Vocabulary(std::move(vocabulary)), m_Problem(std::move(problem)) {}

DesktopImageTracker::~DesktopImageTracker() {
    // The pump's callback holds this object's pointer, so it must not outlive it. The engine is
    // touched only if it is still the current instance, and after OnDestroy the pump id is 0 and
    // nothing is left to remove.
    if (m_Engine && m_CameraPump && Engine::Instance() == m_Engine) m_Engine->RemovePump(m_CameraPump);
}

// Problems with the vocabulary or the camera do not stop the component from being added. They are
// passed to it as text, which unavailableReason later returns.
DesktopImageTracker* DesktopImageTracker::AddTo(GameObject& host, const std::string& cameraSpec,
                                                const MarkerPicture& markerPicture,
                                                const std::string& assetsDir,
                                                const std::string& calibrationFile) {
    auto loaded = MarkerRecognizer::LoadDefaultVocabulary(assetsDir);
    VocabularyPtr vocabulary = loaded ? *loaded : nullptr;
    std::string problem = loaded.error();
    // Keeps the reason from being empty when there is no vocabulary, since an empty problem counts
    // as none.
    if (!vocabulary && problem.empty()) problem = "the marker vocabulary could not be read";
    // Capturing by reference is enough because the factory calls the lookup before Create returns
    // and does not keep it.
    auto source = CameraSourceFactory::Create(cameraSpec, [&markerPicture](const std::string& id) {
        TexturePtr texture = markerPicture ? markerPicture(id) : nullptr;
        if (!texture || texture->width() <= 0 || texture->height() <= 0) return cv::Mat();
        // Only a view of the texture's pixels. The conversion writes into a new matrix, so the
        // returned picture does not depend on the texture.
        cv::Mat rgba(texture->height(), texture->width(), CV_8UC4, texture->pixels().data());
        cv::Mat bgr;
        cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
        return bgr;
    });
    std::unique_ptr<CameraService> camera;
    if (source) {
        // Must come before the source is moved into the service, which owns it from then on.
        if (!calibrationFile.empty()) (*source)->SetCalibrationFile(calibrationFile);
        camera = std::make_unique<ThreadedCameraService>(std::move(*source));
    } else if (problem.empty()) {
        // Reached only when no vocabulary problem was recorded, so the first reason found is the
        // one kept.
        problem = "no camera: " + source.error();
    }
    return host.AddComponent<DesktopImageTracker>(std::move(camera), std::move(vocabulary),
                                                  std::move(problem));
}

void DesktopImageTracker::Awake() {
    // The camera logs which source it opened once it has; a failure to open shows up later in
    // unavailableReason.
    if (m_Camera && !m_Camera->Start() && m_Problem.empty())
        m_Problem = "the camera could not be started: " + m_Camera->LastError();
    if (!m_Problem.empty()) Log::Warning("Image tracking is unavailable: {0}", m_Problem);
    m_Engine = &engine();
    // Added even when there is a problem: without a vocabulary the camera picture is still shown,
    // only not searched.
    m_CameraPump = m_Engine->AddPump([this] { PumpCamera(); });
}

// Cancels the search and removes the pump before stopping the camera, so no further frame is
// fetched from it. Clearing the id keeps the destructor from removing the pump again.
void DesktopImageTracker::OnDestroy() {
    m_Job.Cancel();
    if (m_Engine && m_CameraPump) m_Engine->RemovePump(m_CameraPump);
    m_CameraPump = 0;
    if (m_Camera) m_Camera->Stop();
}

std::string DesktopImageTracker::unavailableReason() const {
    if (!m_Problem.empty()) return m_Problem;
    if (!m_Camera) return "no camera";
    // Catches a camera that started and failed later. One that is not running but has no error
    // gives an empty reason.
    if (!m_Camera->IsRunning() && !m_Camera->LastError().empty()) return m_Camera->LastError();
    return {};
}

// Each library gets its own recogniser, while the vocabulary is shared among them. Without a
// vocabulary the library has no index, and OnLibraryChanged then makes no tracker.
std::shared_ptr<ReferenceImageLibrary> DesktopImageTracker::CreateRuntimeLibrary() {
    if (!m_Vocabulary) return std::make_shared<ReferenceImageLibrary>(nullptr);
    return std::make_shared<ReferenceImageLibrary>(
        std::make_shared<RecognizerIndex>(std::make_shared<MarkerRecognizer>(m_Vocabulary)));
}

void DesktopImageTracker::OnLibraryChanged() {
    ++m_Generation;
    m_Job.Cancel();
    // Cleared here because the old job's callbacks return on the generation mismatch before they
    // would do it. Left set, it would block every later search.
    m_JobRunning = false;
    m_Fresh = false;
    m_MarkerTracker.reset();
    const auto& library = referenceLibrary();
    if (!library) return;
    // A library with no index, or with another kind of index, leaves the tracker null, and
    // PumpCamera then only shows frames.
    if (auto index = std::dynamic_pointer_cast<RecognizerIndex>(library->index()))
        m_MarkerTracker = std::make_shared<MarkerTracker>(index->recognizer);
}

void DesktopImageTracker::PumpCamera() {
    if (!m_Camera) return;
    CameraFramePtr frame = m_Camera->LatestFrame();
    if (!frame || frame->index == m_LastFrame) return;
    m_LastFrame = frame->index;
    m_Intrinsics = frame->intrinsics;

    // Four bytes per pixel, so 640x480 needs 1,228,800. A frame with fewer bytes is not copied to
    // the texture.
    const std::size_t bytes = static_cast<std::size_t>(frame->width) * frame->height * 4;
    if (frame->rgba.size() >= bytes) {
        if (m_Texture->width() != frame->width || m_Texture->height() != frame->height) {
            m_Texture->SetPixels(frame->width, frame->height,
                                 std::vector<std::uint8_t>(frame->rgba.begin(), frame->rgba.begin() + bytes));
        } else {
            // At an unchanged size the pixels are overwritten in place, which saves building a new
            // vector for each frame.
            std::memcpy(m_Texture->pixels().data(), frame->rgba.data(), bytes);
        }
        m_Texture->MarkChanged();
        // Zero marks the focal length as unknown, and CameraBackground then leaves the camera's
        // field of view as it is.
        m_FocalLengthY = frame->intrinsics.IsValid() ? static_cast<float>(frame->intrinsics.fy) : 0.0f;
    }

    // Pictures waiting for their checks, now or added later, that look like what the camera films
    // go first. Holding the frame costs nothing until pictures wait.
    if (m_MarkerTracker) referenceLibrary()->triage()->SetView(frame);

    // Only one frame is searched at a time; frames that arrive meanwhile are shown, not searched.
    if (!IsActiveAndEnabled() || !m_MarkerTracker || m_JobRunning) return;
    m_JobRunning = true;
    // The job holds its own references to the tracker and the frame, so both stay alive if the
    // library changes or a newer frame arrives during the search.
    auto tracker = m_MarkerTracker;
    const std::uint64_t generation = m_Generation;
    // Ahead of the library's picture checks: with a large catalogue being added, the first
    // sighting would otherwise wait for the last check.
    m_Job =
        jobs().RunFirst(*this, [tracker, frame] { return tracker->Process(frame->grey, frame->intrinsics); });
    m_Job.Then(
        [this, generation](std::optional<MarkerDetection> detection) {
            // A search begun at generation 3 that ends after a change to 4 is dropped. It must not
            // clear m_JobRunning either, since that flag may by now stand for a newer search.
            if (generation != m_Generation) return;
            m_JobRunning = false;
            // An empty optional is a result too: the frame was searched and no marker was found.
            m_Result = std::move(detection);
            m_Fresh = true;
            ++m_RecognisedFrames;
        },
        [this, generation](const std::exception_ptr& error) {
            if (generation != m_Generation) return;
            m_JobRunning = false;
            // Logged only the first time, as a lasting fault could otherwise repeat with each
            // searched frame. m_Fresh stays as it was, so a failure does not count as a result.
            if (!m_FailureLogged) Log::Warning("Recognising a camera frame failed: {0}", JobErrorText(error));
            m_FailureLogged = true;
        });
}

// False means no search has finished since the last call. True with nothing appended means one
// finished without finding a marker, so callers must tell the two apart.
bool DesktopImageTracker::TakeSightings(std::vector<Sighting>& sightings) {
    if (!m_Fresh) return false;
    m_Fresh = false;
    if (m_Result) {
        const MarkerDetection& d = *m_Result;
        Sighting s;
        s.referenceImageName = d.id;
        // Negates y to match the flip in ToQuaternion; the two must change together. A translation
        // of (0.1, 0.2, 1.5) becomes (0.1, -0.2, 1.5).
        s.position = {static_cast<float>(d.pose.translation[0]), static_cast<float>(-d.pose.translation[1]),
                      static_cast<float>(d.pose.translation[2])};
        s.rotation = ToQuaternion(d.pose.rotation);
        // The corners are image points and are copied without the y flip.
        for (int i = 0; i < 4; ++i)
            s.imageCorners[i] = {d.corners[i].x, d.corners[i].y};
        sightings.push_back(std::move(s));
    }
    return true;
}

} // namespace Engine
