#include "ui/panels/StoryPanel.h"

#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Services.h"
#include "engine/device/FileChooser.h"
#include "engine/media/ImageDecoder.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/widgets/PopUpMessage.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace Zentrel::Framework::UI {

using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;

namespace {

void Show(const std::string& key) {
    std::make_shared<PopUpMessage>(LocalisationManager::T(key))->ShowMessage();
}

} // namespace

std::string StoryPanel::UploadFileName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::string out;
    for (char c : name)
        if (c != '"' && c != '\r' && c != '\n') out.push_back(c);
    return out.empty() ? std::string("story.jpg") : out;
}

StoryPanel::Picture StoryPanel::ReadPicture(const std::string& path, bool decode) {
    Picture p;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        p.problem = "STORY-PICTURE-UNREADABLE";
        return p;
    }
    if (size > MaxFileBytes) {
        p.problem = "STORY-PICTURE-TOO-LARGE";
        return p;
    }
    std::ifstream in(path, std::ios::binary);
    p.bytes.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(p.bytes.data()), static_cast<std::streamsize>(size))) {
        p.bytes.clear();
        p.problem = "STORY-PICTURE-UNREADABLE";
        return p;
    }
    const auto header = Engine::ImageDecoder::ReadHeader(p.bytes);
    if (!header) {
        p.bytes.clear();
        p.problem = "STORY-PICTURE-UNREADABLE";
        return p;
    }
    if (header->width > MaxSide || header->height > MaxSide) {
        p.bytes.clear();
        p.problem = "STORY-PICTURE-TOO-LARGE";
        return p;
    }
    if (decode) {
        p.texture = Engine::ImageDecoder::Decode(p.bytes);
        if (!p.texture) {
            p.bytes.clear();
            p.problem = "STORY-PICTURE-UNREADABLE";
        }
    }
    return p;
}

void StoryPanel::Awake() {
    if (!m_CancelButton) m_CancelButton = m_CancelStoryButton;
    MenuPanel::Awake();
    Wire(m_PickImageFromGalleryButton, [this] { PickImageFromGallery(); });
    Wire(m_SaveStoryButton, [this] { PostStory(); });
}

void StoryPanel::OnDestroy() {
    StopWork();
}

void StoryPanel::StopWork() {
    m_PickJob.Cancel();
    m_ReadJob.Cancel();
    m_Upload.Stop();
}

void StoryPanel::OnEnablePanel() {
    // Every opening starts without a picture: the last one may have been about another product.
    galleryImage.reset();
    galleryImagePath.reset();
    if (m_GalleryImage) {
        m_GalleryImage->texture.reset();
        m_GalleryImage->gameObject().SetActive(false);
    }
    EnableButtons();
}

void StoryPanel::OnDisablePanel() {
    // Leaving the panel ends whatever it had under way, the upload included.
    StopWork();
    EnableButtons();
}

void StoryPanel::DisableButtons() {
    for (auto* b : {&m_SaveStoryButton, &m_PickImageFromGalleryButton, &m_CancelStoryButton})
        if (*b) (*b)->interactable = false;
}

void StoryPanel::EnableButtons() {
    for (auto* b : {&m_SaveStoryButton, &m_PickImageFromGalleryButton, &m_CancelStoryButton})
        if (*b) (*b)->interactable = true;
}

void StoryPanel::Refuse(const std::string& key) {
    EnableButtons();
    Show(key);
}

void StoryPanel::PickImageFromGallery() {
    if (m_PickJob && !m_PickJob.IsDone() && !m_PickJob.IsCancelled()) return; // a dialogue is open
    auto* chooser = &services().Get<Engine::FileChooser>();
    const std::string title = LocalisationManager::T("PICK-PHOTO");
    m_PickJob = RunJob([chooser, title](const Engine::JobToken& token) {
        PickOutcome outcome;
        auto result = chooser->PickPicture(title, [&token] { return token.IsCancelled(); });
        if (result.status == Engine::FileChooser::Status::Unavailable) {
            outcome.pickerMissing = true;
            Engine::Log::Warning("No file chooser: {0}", result.error);
            return outcome;
        }
        if (result.status != Engine::FileChooser::Status::Picked) return outcome;
        outcome.path = result.path;
        outcome.picture = ReadPicture(result.path, true);
        return outcome;
    });
    Engine::Ref<StoryPanel> self = this;
    m_PickJob.Then(
        [self](PickOutcome outcome) {
            if (!self) return;
            if (outcome.pickerMissing) return Show("STORY-NO-PICKER");
            if (outcome.path.empty()) return;
            if (!outcome.picture.problem.empty()) return Show(outcome.picture.problem);
            self->PickedImageFromGallery(outcome.picture.texture, outcome.path);
        },
        [](const std::exception_ptr& e) {
            Engine::Log::Warning("Picking a picture failed: {0}", Engine::JobErrorText(e));
            Show("STORY-PICTURE-UNREADABLE");
        });
}

void StoryPanel::PickedImageFromGallery(const Engine::TexturePtr& image, const std::string& path) {
    galleryImage = image;
    galleryImagePath = path;
    if (m_GalleryImage) {
        m_GalleryImage->texture = image;
        m_GalleryImage->gameObject().SetActive(image != nullptr);
    }
    if (m_Fitter && image && image->height() > 0)
        m_Fitter->aspectRatio = static_cast<float>(image->width()) / static_cast<float>(image->height());
}

void StoryPanel::PostStory() {
    if (!galleryImagePath) return Show("STORY-NO-PICTURE");
    DisableButtons();
    const std::string path = *galleryImagePath;
    // Read again at posting: the file may have changed or gone since it was picked.
    m_ReadJob = RunJob([path] { return ReadPicture(path, false); });
    Engine::Ref<StoryPanel> self = this;
    m_ReadJob.Then(
        [self, path](Picture picture) {
            if (!self) return;
            if (!picture.problem.empty()) return self->Refuse(picture.problem);
            const std::string caption = self->m_StoryText ? self->m_StoryText->text() : std::string{};
            self->m_Upload = self->StartCoroutine(RestManager::PostStory(
                Data::SavedData::StoryCouponId(), caption, std::move(picture.bytes), UploadFileName(path),
                [self] {
                    if (!self) return;
                    self->EnableButtons();
                    Show("STORY-POSTED");
                    Engine::MessageBus::Instance().Post(MessageType::MenuMain);
                },
                [self](const RestUtil::RestCallError& error) {
                    Engine::Log::Warning("The story was not posted: {0}", error.Description);
                    if (self) self->Refuse("STORY-POST-FAILED");
                }));
        },
        [self](const std::exception_ptr&) {
            if (self) self->Refuse("STORY-PICTURE-UNREADABLE");
        });
}

} // namespace Zentrel::Framework::UI
