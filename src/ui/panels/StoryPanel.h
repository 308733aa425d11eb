#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Job.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/TaskHandle.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "ui/panels/MenuPanel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// A photo and a caption about one product, posted as a story. The photo comes from the
// desktop's file chooser and is decoded off the main thread. The largest photo is the one the
// backend states it takes: the panel says it before a photo is chosen and refuses a larger one
// before anything is sent.
class StoryPanel : public MenuPanel {
public:
    // The limit until the backend has stated its own: the demo backend's.
    static constexpr std::uint64_t DefaultMaxFileBytes = 7ull * 1024 * 1024;
    static constexpr std::uint32_t MaxSide = 8000;

    Engine::Ref<Engine::GameObject> m_StoryPanel;
    Engine::Ref<Engine::Button> m_SaveStoryButton;
    Engine::Ref<Engine::Button> m_PickImageFromGalleryButton;
    Engine::Ref<Engine::Button> m_CancelStoryButton;
    Engine::Ref<Engine::TextInput> m_StoryText;
    Engine::Ref<Engine::RawImage> m_GalleryImage;
    Engine::Ref<Engine::AspectRatioFitter> m_Fitter;
    Engine::Ref<Engine::Text> m_HintText;
    Engine::Ref<Engine::Text> m_ProgressText;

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
    // Larger files are refused before an upload; true once the backend has said so itself.
    std::uint64_t MaxFileBytes() const { return m_MaxFileBytes; }
    bool LimitStated() const { return m_LimitStated; }

    // "7 MB", "7.5 MB" (a decimal comma in Greek): how the limit reads in the current language.
    static std::string SizeText(std::uint64_t bytes);

    // The last part of `path`, without the quotes and line breaks that would break the
    // multipart header it goes into.
    static std::string UploadFileName(const std::string& path);

    // A picture file read and checked for size, decoded when asked: what a job hands back.
    struct Picture {
        std::string problem; // a dictionary key; empty when the picture is fine
        std::vector<std::uint8_t> bytes;
        Engine::TexturePtr texture;
    };
    static Picture ReadPicture(const std::string& path, bool decode, std::uint64_t maxBytes);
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
    // A pop-up of the key's text, with the limit in where the text names it.
    void Say(const std::string& key) const;
    void ShowHint();
    void ShowProgress(std::optional<float> sent);
    void AskLimit(std::function<void()> then = {});
    void StopWork();

    std::uint64_t m_MaxFileBytes = DefaultMaxFileBytes;
    bool m_LimitStated = false;
    Engine::Subscription m_LanguageChange;

    Engine::Job<PickOutcome> m_PickJob;
    Engine::Job<Picture> m_ReadJob;
    Engine::TaskHandle m_Upload;
};

} // namespace Zentrel::Framework::UI
