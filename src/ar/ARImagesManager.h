#pragma once

#include "engine/core/SingleInstance.h"

#include "ar/ARPresentationManagerNew.h"
#include "data/Product.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Task.h"
#include "engine/render/Sprite.h"
#include "engine/tracking/ImageTracker.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vextan::Rest {
class RestUtil;
}

namespace Zentrel::Framework::Managers {

// The scanner scene's manager: builds the reference library from the cached marker pictures,
// switches tracking on once it is ready, downloads the first detected product with its media,
// fills the creator panel and shows the product's player with the play hint.
class ARImagesManager : public Engine::Component {
public:
    enum class State { Scanning, FetchingRecord, FetchingMedia, Ready };

    // The running engine's one, or null.
    static ARImagesManager* Instance() { return Engine::SingleInstance<ARImagesManager>::Current(); }

    Engine::Ref<Engine::ImageTracker> m_TrackedImageManager;
    Engine::Ref<ARPresentationManagerNew> m_ArPresentationManagerCircles;
    Engine::Ref<ARPresentationManagerNew> m_ArPresentationManagerStars;
    Engine::Ref<ARPresentationManagerNew> m_ArPresentationManagerHeart;
    Engine::Ref<ARPresentationManagerNew> m_ArPresentationManagerForkSpoon;
    Engine::Ref<ARPresentationManagerNew> m_ArPresentationManagerSnowflake;

    bool GotProduct = false;
    bool GettingProduct = false;
    int DownloadedAssets = 0;

    Engine::Ref<Engine::Button> m_ReturnButton;
    Engine::Ref<Engine::GameObject> m_ScanUI;
    Engine::Ref<Engine::Button> m_InfoButton;
    Engine::Ref<Engine::Button> m_CloseInfoButton;
    // On the creator panel: the same presentation on a single screen, away from the marker.
    // Usable once the product's media are held and something of them can be shown.
    Engine::Ref<Engine::Button> m_WatchOnScreenButton;
    Engine::Ref<Engine::GameObject> m_InfoPanel;
    Engine::Ref<Engine::Text> m_InfoName;
    Engine::Ref<Engine::Text> m_InfoDescription;
    Engine::Ref<Engine::Image> m_InfoImage;
    Engine::Ref<Engine::AspectRatioFitter> m_InfoImageAspectRatio;
    Engine::Ref<Engine::Text> m_PlayHint;
    Engine::SpritePtr m_CreatorImage;

    // Shown instead of the scan hint when nothing can ever be recognised.
    Engine::Ref<Engine::Text> m_ScanUnavailable;
    // Shown at Ready instead of the play hint when there is nothing to play.
    Engine::Ref<Engine::Text> m_ReadyMessage;

    // Media that failed to arrive: the presentation leaves them out.
    std::set<std::int32_t> m_UnavailableAssets;
    std::set<std::string> m_UnavailableAudios;

    State state() const;
    // Every marker picture has been checked (tracking itself runs from the start).
    bool everyMarkerChecked() const { return m_EveryMarkerChecked; }
    // Downloads to wait for: each image or video asset, plus each sound track.
    int TotalAssets() const;

    Engine::Task AddReferenceImages();
    void GetProduct(const std::string& productId, std::function<void()> completion);
    void DownloadedAsset();
    void SetupInfoPanel();
    // Shown with the text of `key` (the hint to tap play, or that the presentation has ended).
    void EnablePlayHint(bool enable, const std::string& key = "PLAY-HINT");
    void ReturnToMenu();
    // Leaves for the single-screen presentation of the product held; nothing without one.
    void WatchOnScreen();
    bool CanWatchOnScreen() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnProductArrived(const Data::Product& product, const std::function<void()>& completion);
    void OnProductFailed(const std::string& productId, const std::string& why);
    void RequestMedia(const Data::Product& product);
    void AssetFailed(const std::string& what, const std::string& why);
    void EnterReady();
    void ShowReadyMessage(const std::string& key);
    void ShowScanUnavailable(const std::string& why);
    ARPresentationManagerNew* PlayerFor(std::int32_t presentationTemplate) const;

    bool m_Ready = false;
    bool m_ProductFailed = false; // the failure message is up; scanning resumes when it closes
    bool m_EveryMarkerChecked = false;
    bool m_OverlayShown = false;
    std::vector<Engine::Subscription> m_ButtonListeners;
};

} // namespace Zentrel::Framework::Managers
