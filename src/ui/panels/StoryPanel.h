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
    // Where no file chooser answers: a list of the pictures in the user's pictures folder, one
    // button per file, made by the factory under the list's content.
    Engine::Ref<Engine::GameObject> m_PictureList;
    Engine::Ref<Engine::GameObject> m_PictureListContent;
    Engine::Ref<Engine::Button> m_PictureListCloseButton;
    std::function<Engine::Button*(Engine::GameObject* parent, const std::string& fileName)>
        m_PictureButtonFactory;

    Engine::TexturePtr galleryImage;
    std::optional<std::string> galleryImagePath;

    void PickImageFromGallery();
    void PickedImageFromGallery(const Engine::TexturePtr& image, const std::string& path);
    // The in-app list of `paths` (pictures of `folder`), or a message that the folder has none.
    void ShowPictureList(const std::string& folder, const std::vector<std::string>& paths);
    // A picture chosen from the in-app list: read and checked as a chosen file is.
    void PickFromList(const std::string& path);
    // The picture files (JPEG, PNG, WebP by their names) directly in `folder`, by name, at most `max`.
    static std::vector<std::string> PicturesIn(const std::string& folder, std::size_t max = 200);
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
        std::string folder;                      // with no picker: the pictures folder
        std::vector<std::string> folderPictures; // and what it holds
        std::string path;                        // empty when nothing was chosen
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
    Engine::Job<Picture> m_ListReadJob;
    std::vector<Engine::Subscription> m_PictureListeners;
    Engine::Subscription m_PictureListClose;
    Engine::TaskHandle m_Upload;
};

} // namespace Zentrel::Framework::UI
