#pragma once

#include "engine/core/Job.h"
#include "engine/tracking/BinaryVocabulary.h"
#include "engine/tracking/CameraService.h"
#include "engine/tracking/ImageTracker.h"
#include "engine/tracking/MarkerDetection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {

class GameObject;
class MarkerRecognizer;
class MarkerTracker;

// The image tracker of the desktop: frames from a camera service, recognised by the marker
// recogniser in background jobs, one frame at a time, while the frame loop goes on with the
// newest result it has. Each library made here gets a recogniser of its own over the shared
// vocabulary; the one assigned is the one searched.
class DesktopImageTracker : public ImageTracker {
public:
    // Either may be missing; the tracker then reports why in `unavailableReason`.
    DesktopImageTracker(std::unique_ptr<CameraService> camera, VocabularyPtr vocabulary,
                        std::string problem = {});
    ~DesktopImageTracker() override;

    // The `--camera` value as the app's command line takes it ("/dev/video0", a file,
    // "synthetic:<id>", or empty for the first webcam else the synthetic scene), the marker
    // picture a synthetic camera films, and the assets folder holding the vocabulary.
    using MarkerPicture = std::function<TexturePtr(const std::string& id)>;
    static DesktopImageTracker* AddTo(GameObject& host, const std::string& cameraSpec,
                                      const MarkerPicture& markerPicture, const std::string& assetsDir,
                                      const std::string& calibrationFile = {});

    std::shared_ptr<ReferenceImageLibrary> CreateRuntimeLibrary() override;
    std::string unavailableReason() const override;
    TexturePtr cameraTexture() const override { return m_Texture; }
    CameraIntrinsics cameraIntrinsics() const override { return m_Intrinsics; }
    float cameraFocalLengthY() const override { return m_FocalLengthY; }

    std::uint64_t recognisedFrames() const { return m_RecognisedFrames; }

protected:
    void Awake() override;
    void OnDestroy() override;
    bool TakeSightings(std::vector<Sighting>& sightings) override;
    void OnLibraryChanged() override;

private:
    void PumpCamera();

    std::unique_ptr<CameraService> m_Camera;
    VocabularyPtr m_Vocabulary;
    std::string m_Problem;
    TexturePtr m_Texture = std::make_shared<Texture>();
    CameraIntrinsics m_Intrinsics;
    float m_FocalLengthY = 0;
    std::uint64_t m_LastFrame = static_cast<std::uint64_t>(-1);
    int m_CameraPump = 0;
    Engine* m_Engine = nullptr;

    std::shared_ptr<MarkerTracker> m_MarkerTracker;
    std::uint64_t m_Generation = 0; // a result of an older library is dropped
    Job<std::optional<MarkerDetection>> m_Job;
    bool m_JobRunning = false;
    bool m_Fresh = false;
    std::optional<MarkerDetection> m_Result;
    std::uint64_t m_RecognisedFrames = 0;
    bool m_FailureLogged = false;
};

} // namespace Engine
