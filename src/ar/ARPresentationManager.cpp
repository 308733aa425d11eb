/*
 * Plays the product held in SavedData on one screen, asset by asset, and then asks for the main
 * scene. SetupPresentation starts the first ShowAsset, and each one waits out its asset, moves
 * m_Index on and starts the next as a new coroutine. m_StepTask holds the latest of them, so
 * ReturnToMenu can end the show at any point.
 */
#include "ar/ARPresentationManager.h"

#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "localisation/LocalisationManager.h"
#include "ui/widgets/DebugManager.h"
#include "ui/widgets/PopUpMessage.h"

#include <algorithm>

namespace Zentrel::Framework::Managers {

using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Zentrel::Framework::Data::ProductAsset;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::UI::DebugManager;

void ARPresentationManager::SetupPresentation() {
    if (m_Started) return;
    m_Started = true;
    DebugManager::Log("SetupPresentation");
    Engine::Log::Info("SetupPresentation");
    // A copy of its own, so a later change in SavedData does not alter the running show.
    m_Product = SavedData::Product();
    if (!m_Product) {
        // Reached without a scanned product: say so rather than show an empty screen.
        Engine::Log::Warning("There is no product to present");
        std::make_shared<Vextan::PopUpUI::PopUpMessage>(LocalisationManager::T("PRESENTATION-NO-PRODUCT"))
            ->ShowMessage();
        GoToMainScene();
        return;
    }
    if (m_Title) m_Title->SetText(m_Product->title);
    if (m_Description) m_Description->SetText(m_Product->description);
    PresentationMedia::ShowMissing(m_MissingNotice, m_MissingNoticeText, m_Product);
    m_Index = 0;
    // A first asset of 10 seconds is shown for 17.
    m_StepTask =
        StartCoroutine(ShowAsset(PresentationMedia::DurationAt(m_Product, 0) + kFirstAssetExtraSeconds));
}

Engine::Task ARPresentationManager::ShowAsset(double seconds) {
    DebugManager::Log("Show asset");
    // The video stops too: one that ran on behind a picture would be heard and cost decoding.
    m_Media.StopMedia();
    m_Media.DisableDisplay();
    m_ShowingAsset = false;
    const std::size_t count = PresentationMedia::AssetCount(m_Product);
    // Reached with a product that has no assets: it leaves at once.
    if (static_cast<std::size_t>(m_Index) >= count) {
        GoToMainScene();
        co_return;
    }
    co_await m_Media.Show(*PresentationMedia::AssetAt(m_Product, m_Index), seconds, "Video", m_ShowingAsset);
    // Moved on only after the wait, so currentAsset names the asset on screen until then.
    ++m_Index;
    if (static_cast<std::size_t>(m_Index) < count) {
        m_StepTask = StartCoroutine(ShowAsset(PresentationMedia::DurationAt(m_Product, m_Index)));
        co_return;
    }
    m_Media.StopMedia();
    GoToMainScene();
}

const ProductAsset* ARPresentationManager::currentAsset() const {
    return m_ShowingAsset ? PresentationMedia::AssetAt(m_Product, m_Index) : nullptr;
}

void ARPresentationManager::ReturnToMenu() {
    m_StepTask.Stop();
    m_Media.StopMedia();
    GoToMainScene();
}

void ARPresentationManager::GoToMainScene() {
    // The end of the show, the way back and a missing product all lead here; the scene change is
    // posted once.
    if (m_Leaving) return;
    m_Leaving = true;
    engine().messages().Post<std::string>(MessageType::ChangeScene, std::string("Main-New"));
}

void ARPresentationManager::Update() {
    m_Media.FollowVideo(currentAsset());
}

void ARPresentationManager::OnDestroy() {
    m_Media.Release();
}

} // namespace Zentrel::Framework::Managers
