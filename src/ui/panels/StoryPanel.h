#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Job.h"
#include "engine/core/Ref.h"
#include "engine/core/TaskHandle.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TextInput.h"
#include "ui/panels/MenuPanel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// A photo and a caption about one product, posted as a story. The photo comes from the
// desktop's file chooser and is decoded off the main thread.
class StoryPanel : public MenuPanel {
public:
    // Larger files, or pictures with a larger side, are refused before anything is sent.
    static constexpr std::uint64_t MaxFileBytes = 20ull * 1024 * 1024;
    static constexpr std::uint32_t MaxSide = 8000;

    Engine::Ref<Engine::GameObject> m_StoryPanel;
    Engine::Ref<Engine::Button> m_SaveStoryButton;
    Engine::Ref<Engine::Button> m_PickImageFromGalleryButton;
    Engine::Ref<Engine::Button> m_CancelStoryButton;
    Engine::Ref<Engine::TextInput> m_StoryText;
    Engine::Ref<Engine::RawImage> m_GalleryImage;
    Engine::Ref<Engine::AspectRatioFitter> m_Fitter;

    Engine::TexturePtr galleryImage;
    std::optional<std::string> galleryImagePath;

    void PickImageFromGallery();
    void PickedImageFromGallery(const Engine::TexturePtr& image, const std::string& path);
    void PostStory();
    void DisableButtons();
    void EnableButtons();

    void OnEnablePanel() override;
    void OnDisablePanel() override;

    // A file chooser is open; an upload runs.
    bool Picking() const { return m_PickJob && !m_PickJob.IsDone() && !m_PickJob.IsCancelled(); }
    bool Uploading() const { return m_Upload.IsRunning(); }

    // The last part of `path`, without the quotes and line breaks that would break the
    // multipart header it goes into.
    static std::string UploadFileName(const std::string& path);

    // A picture file read and checked for size, decoded when asked: what a job hands back.
    struct Picture {
        std::string problem; // a dictionary key; empty when the picture is fine
        std::vector<std::uint8_t> bytes;
        Engine::TexturePtr texture;
    };
    static Picture ReadPicture(const std::string& path, bool decode);
    struct PickOutcome {
        bool pickerMissing = false;
        std::string path; // empty when nothing was chosen
        Picture picture;
    };

protected:
    void Awake() override;
    void OnDestroy() override;
    Engine::Ref<Engine::GameObject>& RootView() override { return m_StoryPanel; }

private:
    void Refuse(const std::string& key);
    void StopWork();

    Engine::Job<PickOutcome> m_PickJob;
    Engine::Job<Picture> m_ReadJob;
    Engine::TaskHandle m_Upload;
};

} // namespace Zentrel::Framework::UI
