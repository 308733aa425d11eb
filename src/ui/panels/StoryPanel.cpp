#include "ui/panels/StoryPanel.h"

#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Services.h"
#include "engine/device/FileChooser.h"
#include "engine/media/ImageDecoder.h"
#include "engine/storage/Paths.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/widgets/PopUpMessage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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

// The dictionary's text with `arg` in for "{0}"; a text without it shows as it stands.
std::string Filled(const std::string& key, const std::string& arg) {
    const std::string format = LocalisationManager::T(key);
    try {
        return fmt::format(fmt::runtime(format), arg);
    } catch (const fmt::format_error&) {
        return format;
    }
}

// Why a story the server answered was not posted. A refusal says what to change; only a
// failure on the way (no answer, a fault of the server, an expired sign-in) is worth a retry.
std::string RefusalKey(const RestUtil::RestCallError& error) {
    switch (error.Code) {
    case 413:
        return "STORY-REFUSED-TOO-LARGE";
    case 415:
        return "STORY-REFUSED-NOT-PICTURE";
    case 404:
        return "STORY-REFUSED-NO-PRODUCT";
    default:
        break;
    }
    if (error.Code >= 400 && error.Code < 500 && error.Code != 401 && error.Code != 408 && error.Code != 429)
        return "STORY-REFUSED";
    return "STORY-POST-FAILED";
}

} // namespace

std::string StoryPanel::SizeText(std::uint64_t bytes) {
    constexpr double MiB = 1024.0 * 1024.0;
    const double mb = static_cast<double>(bytes) / MiB;
    // Rounded down: a limit read as "7.9 MB" must not let through a photo of 7.95.
    const double tenths = std::floor(mb * 10) / 10;
    std::string figure =
        std::fmod(tenths, 1.0) == 0 ? fmt::format("{:.0f}", tenths) : fmt::format("{:.1f}", tenths);
    if (LocalisationManager::CurrectLanguageCulture().starts_with("el"))
        std::replace(figure.begin(), figure.end(), '.', ',');
    // A no-break space: the figure and its unit stay on one line.
    return figure + "\u00A0MB";
}

std::string StoryPanel::UploadFileName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::string out;
    for (char c : name)
        if (c != '"' && c != '\r' && c != '\n') out.push_back(c);
    // A path that ends in a separator has no last part, and a name made up of dropped characters
    // ends up empty too; both get this fixed name.
    return out.empty() ? std::string("story.jpg") : out;
}

StoryPanel::Picture StoryPanel::ReadPicture(const std::string& path, bool decode, std::uint64_t maxBytes) {
    Picture p;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        p.problem = "STORY-PICTURE-UNREADABLE";
        return p;
    }
    if (size > maxBytes) {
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
        auto texture = Engine::ImageDecoder::Decode(p.bytes);
        if (texture) p.texture = *std::move(texture);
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
    m_LanguageChange = LocalisationManager::onLanguageChange().Listen([this] { ShowHint(); });
    if (m_PictureListCloseButton)
        m_PictureListClose = m_PictureListCloseButton->onClick.Listen([this] {
            if (m_PictureList) m_PictureList->SetActive(false);
        });
    ShowHint();
    ShowProgress(std::nullopt);
}

void StoryPanel::ShowHint() {
    if (!m_HintText) return;
    std::string text = Filled("STORY-HINT", SizeText(m_MaxFileBytes));
    // The product whose card (or coupon) opened the panel: the story is about it.
    for (const auto& info : Data::SavedData::ProductInfos())
        if (info.productId == Data::SavedData::StoryCouponId()) {
            text = Filled("STORY-ABOUT", Engine::Text::EscapeMarkup(info.name)) + "\n" + text;
            break;
        }
    m_HintText->SetText(text);
}

void StoryPanel::ShowProgress(std::optional<float> sent) {
    if (!m_ProgressText) return;
    m_ProgressText->gameObject().SetActive(sent.has_value());
    if (sent)
        m_ProgressText->SetText(Filled(
            "STORY-SENDING", std::to_string(static_cast<int>(std::clamp(*sent, 0.0f, 1.0f) * 100 + 0.5f))));
}

void StoryPanel::Say(const std::string& key) const {
    std::make_shared<PopUpMessage>(Filled(key, SizeText(m_MaxFileBytes)))->ShowMessage();
}

void StoryPanel::AskLimit(std::function<void()> then) {
    Engine::Ref<StoryPanel> self = this;
    RestManager::GetStoryLimits(
        [self, then](const Data::StoryLimits& limits) {
            if (!self) return;
            if (limits.maxPictureBytes > 0) {
                self->m_MaxFileBytes = static_cast<std::uint64_t>(limits.maxPictureBytes);
                self->m_LimitStated = true;
                Engine::Log::Info("Story pictures up to {0} bytes", self->m_MaxFileBytes);
                self->ShowHint();
            }
            if (then) then();
        },
        [self, then](const RestUtil::RestCallError& error) {
            // A backend that states no limit leaves the last one known in force.
            Engine::Log::Warning("The story limits were not read: {0}", error.Summary());
            if (self && then) then();
        });
}

void StoryPanel::OnDestroy() {
    StopWork();
}

void StoryPanel::StopWork() {
    m_PickJob.Cancel();
    m_ReadJob.Cancel();
    m_ListReadJob.Cancel();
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
    ShowProgress(std::nullopt);
    EnableButtons();
    ShowHint();
    AskLimit();
}

void StoryPanel::OnDisablePanel() {
    // Leaving the panel ends whatever it had under way, the upload included.
    StopWork();
    if (m_PictureList) m_PictureList->SetActive(false);
    ShowProgress(std::nullopt);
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
    ShowProgress(std::nullopt);
    EnableButtons();
    Say(key);
}

void StoryPanel::PickImageFromGallery() {
    if (m_PickJob && !m_PickJob.IsDone() && !m_PickJob.IsCancelled()) return; // a dialogue is open
    auto* chooser = &services().Get<Engine::FileChooser>();
    const std::string title = LocalisationManager::T("PICK-PHOTO");
    const std::uint64_t maxBytes = m_MaxFileBytes;
    m_PickJob = RunJob([chooser, title, maxBytes](const Engine::JobToken& token) {
        PickOutcome outcome;
        auto result = chooser->PickPicture(title, [&token] { return token.IsCancelled(); });
        if (result.status == Engine::FileChooser::Status::Unavailable) {
            outcome.pickerMissing = true;
            Engine::Log::Warning("No file chooser: {0}", result.error);
            outcome.folder = Engine::Paths::PicturesPath();
            outcome.folderPictures = PicturesIn(outcome.folder);
            return outcome;
        }
        if (result.status != Engine::FileChooser::Status::Picked) return outcome;
        outcome.path = result.path;
        outcome.picture = ReadPicture(result.path, true, maxBytes);
        return outcome;
    });
    Engine::Ref<StoryPanel> self = this;
    m_PickJob.Then(
        [self](PickOutcome outcome) {
            if (!self) return;
            if (outcome.pickerMissing) return self->ShowPictureList(outcome.folder, outcome.folderPictures);
            if (outcome.path.empty()) return;
            if (!outcome.picture.problem.empty()) return self->Say(outcome.picture.problem);
            self->PickedImageFromGallery(outcome.picture.texture, outcome.path);
        },
        [self](const std::exception_ptr& e) {
            Engine::Log::Warning("Picking a picture failed: {0}", Engine::JobErrorText(e));
            if (self) self->Say("STORY-PICTURE-UNREADABLE");
        });
}

std::vector<std::string> StoryPanel::PicturesIn(const std::string& folder, std::size_t max) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".jpg" && ext != ".jpeg" && ext != ".png" && ext != ".webp") continue;
        std::error_code fileError;
        if (it->is_regular_file(fileError)) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    if (found.size() > max) found.resize(max);
    return found;
}

void StoryPanel::ShowPictureList(const std::string& folder, const std::vector<std::string>& paths) {
    if (paths.empty() || !m_PictureList || !m_PictureListContent || !m_PictureButtonFactory) {
        // No list to show: the folder is named when it is the reason.
        std::string text = LocalisationManager::T("STORY-NO-PICKER");
        if (paths.empty() && !folder.empty()) {
            try {
                text =
                    fmt::format(fmt::runtime(LocalisationManager::T("STORY-NO-PICTURES-IN-FOLDER")), folder);
            } catch (const fmt::format_error&) {
            }
        }
        std::make_shared<PopUpMessage>(text)->ShowMessage();
        return;
    }
    for (const auto& child : m_PictureListContent->children())
        Engine::Destroy(child.get());
    m_PictureListeners.clear();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto* button = m_PictureButtonFactory(m_PictureListContent.Get(),
                                              std::filesystem::path(paths[i]).filename().string());
        if (!button) continue;
        button->gameObject().SetName("Picture-" + std::to_string(i + 1));
        m_PictureListeners.push_back(button->onClick.Listen([this, path = paths[i]] { PickFromList(path); }));
    }
    m_PictureList->SetActive(true);
}

void StoryPanel::PickFromList(const std::string& path) {
    if (m_PictureList) m_PictureList->SetActive(false);
    const std::uint64_t maxBytes = m_MaxFileBytes;
    m_ListReadJob = RunJob([path, maxBytes] { return ReadPicture(path, true, maxBytes); });
    Engine::Ref<StoryPanel> self = this;
    m_ListReadJob.Then(
        [self, path](Picture picture) {
            if (!self) return;
            if (!picture.problem.empty()) return self->Say(picture.problem);
            self->PickedImageFromGallery(picture.texture, path);
        },
        [self](const std::exception_ptr& e) {
            Engine::Log::Warning("Reading a picture failed: {0}", Engine::JobErrorText(e));
            if (self) self->Say("STORY-PICTURE-UNREADABLE");
        });
}

void StoryPanel::PickedImageFromGallery(const Engine::TexturePtr& image, const std::string& path) {
    galleryImage = image;
    galleryImagePath = path;
    if (m_GalleryImage) {
        m_GalleryImage->texture = image;
        m_GalleryImage->gameObject().SetActive(image != nullptr);
    }
    // The casts keep the fraction: 1600 × 1200 gives about 1.33, where whole numbers would give 1.
    // The height test keeps zero out of the divisor.
    if (m_Fitter && image && image->height() > 0)
        m_Fitter->aspectRatio = static_cast<float>(image->width()) / static_cast<float>(image->height());
}

void StoryPanel::PostStory() {
    if (!galleryImagePath) return Say("STORY-NO-PICTURE");
    DisableButtons();
    const std::string path = *galleryImagePath;
    const std::uint64_t maxBytes = m_MaxFileBytes;
    // Read again at posting: the file may have changed or gone since it was picked.
    m_ReadJob = RunJob([path, maxBytes] { return ReadPicture(path, false, maxBytes); });
    Engine::Ref<StoryPanel> self = this;
    m_ReadJob.Then(
        [self, path](Picture picture) {
            if (!self) return;
            if (!picture.problem.empty()) return self->Refuse(picture.problem);
            const std::string caption = self->m_StoryText ? self->m_StoryText->text() : std::string{};
            self->ShowProgress(0.0f);
            self->m_Upload = self->StartCoroutine(RestManager::PostStory(
                Data::SavedData::StoryCouponId(), caption, std::move(picture.bytes), UploadFileName(path),
                [self] {
                    if (!self) return;
                    self->ShowProgress(std::nullopt);
                    self->EnableButtons();
                    self->Say("STORY-POSTED");
                    self->engine().messages().Post(MessageType::MenuMain);
                },
                [self](const RestUtil::RestCallError& error) {
                    Engine::Log::Warning("The story was not posted: {0}", error.Summary());
                    if (!self) return;
                    const std::string key = RefusalKey(error);
                    // Too large for a server whose limit was not known: learn it, then name it.
                    if (error.Code == 413)
                        return self->AskLimit([self, key] {
                            if (self) self->Refuse(key);
                        });
                    self->Refuse(key);
                },
                [self](float sent) {
                    if (self) self->ShowProgress(sent);
                }));
        },
        [self](const std::exception_ptr&) {
            if (self) self->Refuse("STORY-PICTURE-UNREADABLE");
        });
}

} // namespace Zentrel::Framework::UI
