/*
 * Takes the scanner scene from cached marker pictures to a playable product. Start launches
 * AddReferenceImages, which fills the tracker's library and switches tracking on. GetProduct then
 * receives the name of a detected marker and fetches its record, and OnProductArrived stores that
 * record in SavedData and requests its media. Successes and failures alike end in DownloadedAsset,
 * and when its count reaches TotalAssets, EnterReady shows the matching player or a message.
 * GettingProduct, GotProduct and m_ProductFailed together let in one product at a time.
 */
#include "ar/ARImagesManager.h"

#include "ar/PresentationMedia.h"
#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "localisation/LocalisationManager.h"
#include "localisation/UITranslate.h"
#include "rest/RestManager.h"
#include "rest/RestUtil.h"
#include "ui/widgets/DebugManager.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/MarkerProgress.h"
#include "ui/widgets/PopUpMessage.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>

namespace Zentrel::Framework::Managers {

using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;
using Zentrel::Framework::Data::AssetType;
using Zentrel::Framework::Data::Product;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::UI::DebugManager;
using Zentrel::Framework::UI::LoadingScreenManager;

namespace {

// What a failed call says, for the log.
std::string Why(const RestUtil::RestCallError& e) {
    // The error and the description are added only when filled in: a bare 404 reads "status 404",
    // one with the error "Not Found" reads "status 404, Not Found".
    std::string why = "status " + std::to_string(e.Code);
    if (!e.Error.empty()) why += ", " + e.Error;
    if (!e.Description.empty()) why += ", " + e.Description;
    return why;
}

} // namespace

void ARImagesManager::Awake() {
    // A second scanner removes only itself, not the object it was added to.
    if (Instance() && Instance() != this) {
        Engine::Destroy(this);
        return;
    }
    Engine::SingleInstance<ARImagesManager>::Claim(this);
}

void ARImagesManager::OnDestroy() {
    // A rejected second scanner is destroyed as well; it must leave here, or it would release the
    // place and hide the overlay that belong to the first.
    if (Instance() != this) return;
    Engine::SingleInstance<ARImagesManager>::Release(this);
    // Left mid-download: the overlay belongs to the whole app and would cover the menu.
    if (m_OverlayShown) LoadingScreenManager::HideLoading();
}

void ARImagesManager::Start() {
    LoadingScreenManager::HideLoading();
    if (m_ScanUI) m_ScanUI->SetActive(true);
    // The subscriptions are kept in a member, so they go when this component goes; the lambdas use
    // it through a bare this.
    if (m_ReturnButton)
        m_ButtonListeners.push_back(m_ReturnButton->onClick.Listen([this] { ReturnToMenu(); }));
    if (m_InfoButton) {
        m_ButtonListeners.push_back(m_InfoButton->onClick.Listen([this] {
            if (m_InfoPanel) m_InfoPanel->SetActive(true);
        }));
        // Off until SetupInfoPanel has filled the panel, which happens once the creator picture
        // has arrived, has failed or turns out not to exist.
        m_InfoButton->interactable = false;
    }
    if (m_CloseInfoButton)
        m_ButtonListeners.push_back(m_CloseInfoButton->onClick.Listen([this] {
            if (m_InfoPanel) m_InfoPanel->SetActive(false);
        }));
    if (m_WatchOnScreenButton) {
        m_ButtonListeners.push_back(m_WatchOnScreenButton->onClick.Listen([this] { WatchOnScreen(); }));
        // Off until EnterReady, which asks CanWatchOnScreen whether something can be shown.
        m_WatchOnScreenButton->interactable = false;
    }
    StartCoroutine(AddReferenceImages());
}

// Queues one cached picture for the library, both for the pictures at hand and for those that
// arrive later. An empty result means nothing was queued: there is no library that takes images,
// no picture under that name, or no usable width.
std::optional<Engine::AddReferenceImageJob> ARImagesManager::AddMarker(const std::string& name) {
    if (!m_Library || !m_Library->IsMutable()) return std::nullopt;
    const Engine::EncodedPicturePtr* picture = SavedData::ProductImages().find(name);
    if (!picture || !*picture) return std::nullopt; // said by the markers notice, and fetched again
    // The table is keyed by the product id as text and holds MarkerWidth times 0.01, so a width of
    // 12 is found here as 0.12.
    const auto width = m_MarkerWidths.find(name);
    // Written as "not greater than zero" so that a NaN is refused too; a test for "less than or
    // equal to zero" would let it through.
    if (width == m_MarkerWidths.end() || !(width->second > 0)) {
        Engine::Log::Warning("Marker {0} is left out of scanning: it has no marker width", name);
        return std::nullopt;
    }
    // Another picture is now waiting to be checked, so the summary in Update is out of date and
    // may be logged again once this one is through.
    m_AllSearchableSaid = false;
    return m_Library->ScheduleAddImageJob(*picture, name, width->second);
}

Engine::Task ARImagesManager::AddReferenceImages() {
    if (!m_TrackedImageManager) {
        ShowScanUnavailable("the scene has no image tracker");
        co_return;
    }
    std::shared_ptr<Engine::ReferenceImageLibrary> library = m_TrackedImageManager->CreateRuntimeLibrary();
    // Set before the pictures are queued: AddMarker gives up while m_Library is null.
    m_Library = library;
    // The last matching summary wins, as if the whole list were read for every picture; read
    // once into a table, which a catalogue of thousands needs.
    for (const auto& info : SavedData::ProductInfos())
        m_MarkerWidths[std::to_string(info.productId)] = static_cast<float>(info.MarkerWidth) * 0.01f;
    std::vector<Engine::AddReferenceImageJob> atHand;
    // Only jobs that were really queued are collected, so a picture AddMarker turned down cannot
    // hold up the wait further down.
    for (const auto& [name, picture] : SavedData::ProductImages())
        if (auto job = AddMarker(name)) atHand.push_back(*job);
    m_TrackedImageManager->SetReferenceLibrary(library);
    // Pictures still arriving join the search as they come; a replaced one replaces its reference.
    m_MarkerArrived = SavedData::MarkerArrived().Listen([this](const std::string& name) { AddMarker(name); });
    // Markers lost to an outage at sign-in are asked for again now.
    if (SavedData::MarkersMissing() > SavedData::MarkersFetching()) SavedData::PopulateProductImages({});
    // Tracking starts at once: each picture can be found from the moment its own check lands, so
    // a large catalogue does not keep the camera blind until its last picture has been checked.
    // What is said about the scan as a whole waits for every picture at hand; those arriving
    // meanwhile do not hold it back.
    m_TrackedImageManager->SetEnabled(true);
    // The list lives in this coroutine's frame, so the reference to it stays valid while the
    // coroutine is suspended. With no jobs at all, all_of is true for the empty list and the wait
    // is over at once.
    co_await Engine::Until([&atHand] {
        return std::all_of(atHand.begin(), atHand.end(), [](const auto& job) { return job.IsDone(); });
    });
    // The tracker may have been destroyed during the wait, and it is read next.
    if (!m_TrackedImageManager) co_return;
    m_EveryMarkerChecked = true;
    // The reasons are tried from the tracker itself down to the library's contents, and the first
    // that holds is the one reported. An empty library is no failure while pictures are still
    // being fetched, since one of them may yet be accepted.
    const std::string unavailable = m_TrackedImageManager->unavailableReason();
    if (!unavailable.empty())
        ShowScanUnavailable(unavailable);
    else if (!library->IsMutable())
        ShowScanUnavailable("the image tracker takes no images at run time");
    else if (library->count() == 0 && SavedData::MarkersFetching() == 0)
        ShowScanUnavailable("no marker picture could be used");
    else
        Engine::Log::Info("Scanning for {0} markers", library->count());
}

void ARImagesManager::Update() {
    // Said once every marker that could come has been checked: what benchmarks wait for.
    if (m_EveryMarkerChecked && !m_AllSearchableSaid && m_Library && m_Library->pendingJobCount() == 0 &&
        SavedData::MarkersFetching() == 0) {
        // Set until AddMarker queues another picture; without it the line would be logged every
        // frame.
        m_AllSearchableSaid = true;
        Engine::Log::Info("Every marker is searchable: {0} accepted, {1} refused, {2} missing",
                          m_Library->count(), m_Library->refusedCount(), SavedData::MarkersMissing());
    }
    if (!m_MarkersNotice) return;
    std::string text = Zentrel::Framework::UI::MarkerProgress::Text();
    // The widget is touched only when the text changes. An empty text hides the notice.
    if (text == m_NoticeShown) return;
    m_NoticeShown = text;
    m_MarkersNotice->SetText(text);
    m_MarkersNotice->gameObject().SetActive(!text.empty());
}

// The reason goes to the log only; the user sees one localised text whatever the cause.
void ARImagesManager::ShowScanUnavailable(const std::string& why) {
    Engine::Log::Warning("Scanning is unavailable: {0}", why);
    if (m_ScanUI) m_ScanUI->SetActive(false);
    if (m_ScanUnavailable) {
        m_ScanUnavailable->SetText(LocalisationManager::T("SCAN-UNAVAILABLE"));
        m_ScanUnavailable->gameObject().SetActive(true);
    }
}

// Worked out from the flags rather than stored, so it cannot drift from them. After a failed fetch
// both product flags are false, so the answer is Scanning even while the failure message is still
// up.
ARImagesManager::State ARImagesManager::state() const {
    if (GettingProduct) return State::FetchingRecord;
    if (!GotProduct) return State::Scanning;
    return m_Ready ? State::Ready : State::FetchingMedia;
}

int ARImagesManager::TotalAssets() const {
    if (!SavedData::Product() || !SavedData::Product()->productAssets) return 0;
    // An image with sound, a silent video and a model with sound give 2 + 1 + 1 = 4. Each item
    // counted here needs its own call of DownloadedAsset, or the total is never met and Ready
    // never comes.
    int total = 0;
    for (const auto& asset : *SavedData::Product()->productAssets) {
        // Nothing is downloaded for a model, so it cannot count.
        if (asset.type != AssetType::model) ++total;
        if (asset.hasAudio) ++total;
    }
    return total;
}

void ARImagesManager::GetProduct(const std::string& productId, std::function<void()> completion) {
    // Further detections are ignored while a record is being fetched, once a product is held, and
    // while the failure message is open.
    if (GotProduct || GettingProduct || m_ProductFailed) return;
    GettingProduct = true;
    DebugManager::Log("Detected: " + productId);
    if (m_ScanUI) m_ScanUI->SetActive(false);
    LoadingScreenManager::ShowLoading();
    m_OverlayShown = true;

    std::int32_t id = 0;
    const auto* end = productId.data() + productId.size();
    const auto parsed = std::from_chars(productId.data(), end, id);
    // from_chars stops at the first character it cannot use, so reaching the end is checked as
    // well: "12" gives 12, while "12a" also parses as 12 but leaves the "a" over and is refused.
    // An empty name and a number too large for 32 bits come back as errors.
    if (parsed.ec != std::errc{} || parsed.ptr != end) {
        OnProductFailed(productId, "the marker name is not a product id");
        return;
    }
    // The answer may come after the scene has been left; the callbacks test this reference and
    // then do nothing.
    Engine::Ref<ARImagesManager> self(this);
    RestUtil::OwnerScope owner(*this);
    RestManager::GetProduct(
        id,
        [self, completion = std::move(completion)](const Product& product) {
            if (self) self->OnProductArrived(product, completion);
        },
        [self, productId](const RestUtil::RestCallError& e) {
            if (self) self->OnProductFailed(productId, Why(e));
        });
}

void ARImagesManager::OnProductFailed(const std::string& productId, const std::string& why) {
    Engine::Log::Warning("Product {0} could not be downloaded: {1}", productId, why);
    GettingProduct = false;
    // Takes over from GettingProduct in keeping GetProduct shut. Otherwise a marker still in view
    // could start another fetch, and another message, behind the open one.
    m_ProductFailed = true;
    LoadingScreenManager::HideLoading();
    // Keeps OnDestroy from hiding an overlay that this component no longer has up.
    m_OverlayShown = false;
    Engine::Ref<ARImagesManager> self(this);
    std::make_shared<Vextan::PopUpUI::PopUpMessage>(LocalisationManager::T("SCAN-PRODUCT-FAILED"), [self] {
        if (!self) return;
        // Back to scanning: a marker still in view is found anew and fetched again.
        self->m_ProductFailed = false;
        if (self->m_ScanUI) self->m_ScanUI->SetActive(true);
        if (self->m_TrackedImageManager) self->m_TrackedImageManager->ResetTracking();
    })->ShowMessage();
}

void ARImagesManager::OnProductArrived(const Product& product, const std::function<void()>& completion) {
    DebugManager::Log("Downloaded product" + product.title);
    Engine::Log::Info("Downloaded Product {0} with Template {1}", product.id, product.presentationTemplate);
    // Stored before anything is requested: SetupInfoPanel and TotalAssets read the product from
    // SavedData, not from the parameter, and both are needed as soon as a download ends.
    SavedData::Product() = product;
    Engine::Log::Info(product.creatorName);
    Engine::Log::Info(product.creatorDescription);

    Engine::Ref<ARImagesManager> self(this);
    {
        RestUtil::OwnerScope owner(*this);
        // SetupInfoPanel is reached on every path that still has this component: at once without a
        // picture, otherwise from whichever callback comes. That call is what makes the info
        // button usable.
        if (product.creatorImage.empty()) {
            SetupInfoPanel();
        } else {
            RestManager::GetImage(
                product.creatorImage,
                [self](const Engine::TexturePtr& texture) {
                    if (!self) return;
                    // A texture without any pixels makes no sprite; the panel is then filled
                    // without a picture.
                    if (texture && texture->width() > 0 && texture->height() > 0)
                        self->m_CreatorImage = std::make_shared<Engine::Sprite>(
                            texture,
                            Engine::Rect{0, 0, static_cast<float>(texture->width()),
                                         static_cast<float>(texture->height())},
                            Engine::Vector2{0.5f, 0.5f});
                    self->SetupInfoPanel();
                },
                [self](const RestUtil::RestCallError& e) {
                    if (!self) return;
                    // The creator's name and text are worth showing without the picture.
                    Engine::Log::Warning("The creator picture could not be downloaded: {0}", Why(e));
                    self->SetupInfoPanel();
                });
        }
        RequestMedia(product);
    }
    GettingProduct = false;
    // From here on GotProduct keeps GetProduct shut; nothing in this class clears it again.
    GotProduct = true;
    if (completion) completion();
    // With nothing to download, no callback will ever reach DownloadedAsset, so Ready is entered
    // from here. The reference is tested first because completion is the caller's code and may
    // have removed this component.
    if (self && TotalAssets() == 0 && !m_Ready) EnterReady();
}

void ARImagesManager::RequestMedia(const Product& product) {
    if (!product.productAssets) return;
    Engine::Ref<ARImagesManager> self(this);
    for (const auto& asset : *product.productAssets) {
        // Copied out of the asset because the callbacks can run after this loop, when the
        // reference to the asset may no longer be valid.
        const std::int32_t id = asset.id;
        if (asset.type == AssetType::video) {
            RestManager::GetVideo(
                id, asset.url,
                [self, id](const std::string& path) {
                    if (!self) return;
                    DebugManager::Log("Downloaded video " + std::to_string(id));
                    // Stored before it is counted: the last count enters Ready within the same
                    // call, and the media must be in place by then.
                    SavedData::AssetVideos()[id] = path;
                    self->DownloadedAsset();
                },
                [self, id](const RestUtil::RestCallError& e) {
                    if (!self) return;
                    // Marked before AssetFailed counts it, because that count may enter Ready,
                    // where the failures are weighed against the total.
                    self->m_UnavailableAssets.insert(id);
                    self->AssetFailed("video " + std::to_string(id), Why(e));
                });
        } else if (asset.type == AssetType::image) {
            RestManager::GetImage(
                asset.url,
                [self, id](const Engine::TexturePtr& texture) {
                    if (!self) return;
                    DebugManager::Log("Downloaded texture " + std::to_string(id));
                    SavedData::AssetImages()[id] = texture;
                    self->DownloadedAsset();
                },
                [self, id](const RestUtil::RestCallError& e) {
                    if (!self) return;
                    self->m_UnavailableAssets.insert(id);
                    self->AssetFailed("texture " + std::to_string(id), Why(e));
                });
        }
        // Sound is requested apart from the asset's own file, so a model, which downloads nothing
        // itself, can still bring a sound track. Sounds are kept by path, images and videos by
        // asset id.
        if (asset.hasAudio) {
            const std::string audioPath = asset.audioPath;
            RestManager::GetAudio(
                audioPath,
                [self, audioPath](const Engine::AudioClipPtr& clip) {
                    if (!self) return;
                    DebugManager::Log("Downloaded audio " + audioPath);
                    SavedData::AssetAudios()[audioPath] = clip;
                    self->DownloadedAsset();
                },
                [self, audioPath](const RestUtil::RestCallError& e) {
                    if (!self) return;
                    self->m_UnavailableAudios.insert(audioPath);
                    self->AssetFailed("audio " + audioPath, Why(e));
                });
        }
    }
}

void ARImagesManager::AssetFailed(const std::string& what, const std::string& why) {
    // A missing medium must not keep the rest of the presentation from the user.
    Engine::Log::Warning("Could not download {0}: {1}", what, why);
    DebugManager::Log("Failed to download " + what);
    // A failure counts like an arrival; otherwise the total would not be reached and the loading
    // overlay would stay up.
    DownloadedAsset();
}

void ARImagesManager::DownloadedAsset() {
    ++DownloadedAssets;
    // With a total of 3 the first two calls only count and the third enters Ready. The total is
    // worked out anew on each call from the product in SavedData.
    if (DownloadedAssets == TotalAssets() && !m_Ready) EnterReady();
}

ARPresentationManagerNew* ARImagesManager::PlayerFor(std::int32_t presentationTemplate) const {
    switch (presentationTemplate) {
    case 1:
        return m_ArPresentationManagerCircles.Get();
    case 2:
        return m_ArPresentationManagerStars.Get();
    case 3:
        return m_ArPresentationManagerHeart.Get();
    case 4:
        return m_ArPresentationManagerForkSpoon.Get();
    case 5:
        return m_ArPresentationManagerSnowflake.Get();
    // An unknown template and a known one whose player is not set in the scene both come out as
    // null, and EnterReady reports them in the same way.
    default:
        return nullptr;
    }
}

void ARImagesManager::EnterReady() {
    // Set first, because CanWatchOnScreen, asked a few lines down, answers false until it is true.
    m_Ready = true;
    LoadingScreenManager::HideLoading();
    m_OverlayShown = false;
    // The single screen needs no template of its own: a product whose template is unknown here
    // can still be watched there.
    if (m_WatchOnScreenButton) m_WatchOnScreenButton->interactable = CanWatchOnScreen();
    const std::int32_t presentationTemplate =
        SavedData::Product() ? SavedData::Product()->presentationTemplate : 0;
    // DownloadedAssets includes the failures, so when it equals their number nothing has arrived.
    // With 3 counted and 3 failed there is nothing to show; with 3 counted and 2 failed the player
    // still starts with the one that came.
    if (TotalAssets() == 0 ||
        DownloadedAssets == static_cast<int>(m_UnavailableAssets.size() + m_UnavailableAudios.size())) {
        ShowReadyMessage("SCAN-NOTHING-TO-SHOW");
        return;
    }
    // Looked up after the check for media, so a product with nothing to show is reported as that,
    // whatever its template.
    auto* player = PlayerFor(presentationTemplate);
    if (!player) {
        Engine::Log::Error("Product {0} asks for presentation template {1}, which does not exist",
                           SavedData::Product() ? SavedData::Product()->id : 0, presentationTemplate);
        ShowReadyMessage("SCAN-TEMPLATE-UNKNOWN");
        return;
    }
    EnablePlayHint(true);
    // This class leaves the player inactive until every download has ended, so it does not appear
    // with media still on the way.
    player->gameObject().SetActive(true);
}

bool ARImagesManager::CanWatchOnScreen() const {
    if (!m_Ready || !SavedData::Product()) return false;
    const auto& product = SavedData::Product();
    // One playable asset is enough. Unplayable gives a reason as text, and an empty text means
    // there is none.
    for (std::size_t i = 0; i < PresentationMedia::AssetCount(product); ++i)
        if (PresentationMedia::Unplayable((*product->productAssets)[i]).empty()) return true;
    return false;
}

void ARImagesManager::WatchOnScreen() {
    // Asked again here because the method is public and can be called without going through the
    // button.
    if (!CanWatchOnScreen()) return;
    if (m_InfoPanel) m_InfoPanel->SetActive(false);
    // The product and its media stay in SavedData across the change: the single-screen player
    // reads them there.
    engine().messages().Post<std::string>(MessageType::ChangeScene, std::string("Presentation"));
}

void ARImagesManager::ShowReadyMessage(const std::string& key) {
    if (!m_ReadyMessage) return;
    m_ReadyMessage->SetText(LocalisationManager::T(key));
    m_ReadyMessage->gameObject().SetActive(true);
}

void ARImagesManager::SetupInfoPanel() {
    if (!SavedData::Product()) return;
    const Product& product = *SavedData::Product();
    if (m_InfoName) m_InfoName->SetText(product.creatorName);
    if (m_InfoDescription)
        m_InfoDescription->SetText(product.creatorDescription + "\n" + product.cretorContactInfo);
    if (m_CreatorImage && m_InfoImage) {
        m_InfoImage->sprite = m_CreatorImage;
        m_InfoImage->gameObject().SetActive(true);
        const auto& r = m_CreatorImage->rect();
        // A picture of 400 by 300 gives 1.33. A height of zero would divide by zero, so the ratio
        // then stays as it was.
        if (m_InfoImageAspectRatio && r.height > 0) m_InfoImageAspectRatio->aspectRatio = r.width / r.height;
    }
    // Last, so the panel cannot be opened before its texts are in place.
    if (m_InfoButton) m_InfoButton->interactable = true;
}

void ARImagesManager::EnablePlayHint(bool enable, const std::string& key) {
    if (!m_PlayHint) return;
    // The key matters only when showing; hiding leaves the last text in place.
    if (enable) {
        // The label follows the language by its key, so the key changes, not the text.
        if (auto* translate = m_PlayHint->GetComponent<Vextan::Localisation::UITranslate>()) {
            translate->m_Tag = key;
            translate->TranslateMyself();
        } else {
            m_PlayHint->SetText(LocalisationManager::T(key));
        }
    }
    m_PlayHint->gameObject().SetActive(enable);
}

void ARImagesManager::ReturnToMenu() {
    engine().messages().Post<std::string>(MessageType::ChangeScene, std::string("Main-New"));
}

} // namespace Zentrel::Framework::Managers
