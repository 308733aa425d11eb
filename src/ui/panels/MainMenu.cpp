#include "ui/panels/MainMenu.h"

#include "beacons/BluetoothManager.h"
#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/storage/PreferenceStore.h"
#include "localisation/LocalisationManager.h"
#include "ui/panels/CouponWallet.h"
#include "ui/panels/StoredCredentials.h"
#include "ui/widgets/MarkerProgress.h"
#include "ui/widgets/PopUpMessage.h"

namespace Zentrel::Framework::UI {

using Vextan::Framework::MessageType;
using Zentrel::Framework::Data::SavedData;

void MainMenu::Awake() {
    auto& bus = engine().messages();
    auto observe = [&](Engine::MessageId<> id, std::function<void()> handler) {
        m_Observers.push_back(bus.Subscribe(id, std::move(handler)));
    };
    observe(MessageType::MenuMain, [this] { EnableMainMenu(); });
    observe(MessageType::MenuPostStory, [this] { EnableStory(); });
    observe(MessageType::MenuProducts, [this] { EnableProducts(); });
    observe(MessageType::MenuShops, [this] { EnableShops(); });
    observe(MessageType::MenuRegister, [this] { EnableRegister(); });
    m_Observers.push_back(
        bus.Subscribe<bool>(MessageType::MenuLogin, [this](const bool& keep) { ExitApp(keep); }));
    observe(MessageType::MenuCredentials, [this] { EnableCredentials(); });
}

void MainMenu::Wire(Engine::Ref<Engine::Button>& button, std::function<void()> action) {
    if (button) m_ButtonListeners.push_back(button->onClick.Listen(std::move(action)));
}

void MainMenu::Init() {
    // Must come before EnableLogin below: the login panel can sign in by itself as soon as it
    // opens, and its chain fills the shop list again.
    ClearSavedData();
    // Panels opened from the menu cover it; the menu view stays shown beneath.
    Wire(m_OpenCouponsButton, [this] {
        if (m_CouponsPanel) m_CouponsPanel->EnablePanel();
    });
    Wire(m_OpenProductsButton, [this] {
        if (m_ProductsPanel) m_ProductsPanel->EnablePanel();
    });
    Wire(m_ShopsButton, [this] {
        if (m_ShopsPanel) m_ShopsPanel->EnablePanel();
    });
    Wire(m_AccountButton, [this] {
        if (m_AccountPanel) m_AccountPanel->EnablePanel();
    });
    Wire(m_SettingsButton, [this] {
        if (m_SettingsPanel) m_SettingsPanel->EnablePanel();
    });
    Wire(m_PlayGameButton, [this] { PlayMinigame(); });
    Wire(m_ScanButton, [this] { StartScan(); });
    // Signing out by this button forgets the stored credentials, so the login panel does not sign
    // straight back in.
    Wire(m_ExitButton, [this] { ExitApp(false); });
    EnableLogin();
}

void MainMenu::Update() {
    if (!m_ScanProgress) return;
    std::string text = MarkerProgress::Text(true);
    if (text == m_ScanProgressShown) return;
    m_ScanProgressShown = text;
    m_ScanProgress->SetText(text);
    m_ScanProgress->gameObject().SetActive(!text.empty());
}

void MainMenu::ClearSavedData() {
    SavedData::AssetAudios().clear();
    SavedData::AssetImages().clear();
    SavedData::AssetVideos().clear();
    // The shop list stays: a return to the menu within a signed-in run shows the lists it holds,
    // and each sign-in replaces them.
    SavedData::Product().reset();
}

// Also calls panels that are already closed, so a panel's closing step has to bear being run
// repeatedly.
void MainMenu::DisablePanels() {
    if (m_LoginPanel) m_LoginPanel->DisablePanel();
    if (m_StoryPanel) m_StoryPanel->DisablePanel();
    if (m_CouponsPanel) m_CouponsPanel->DisablePanel();
    if (m_ProductsPanel) m_ProductsPanel->DisablePanel();
    if (m_ShopsPanel) m_ShopsPanel->DisablePanel();
    if (m_AccountPanel) m_AccountPanel->DisablePanel();
    if (m_SettingsPanel) m_SettingsPanel->DisablePanel();
    if (m_RegisterPanel) m_RegisterPanel->DisablePanel();
    if (m_CredentialsPanel) m_CredentialsPanel->DisablePanel();
    if (m_MainMenuPanel) m_MainMenuPanel->SetActive(false);
}

void MainMenu::EnableLogin() {
    Only(m_LoginPanel);
}
void MainMenu::EnableRegister() {
    Only(m_RegisterPanel);
}
void MainMenu::EnableCredentials() {
    Only(m_CredentialsPanel);
}
void MainMenu::EnableStory() {
    Only(m_StoryPanel);
}
void MainMenu::EnableAccount() {
    Only(m_AccountPanel);
}
void MainMenu::EnableSettings() {
    Only(m_SettingsPanel);
}
void MainMenu::EnableShops() {
    Only(m_ShopsPanel);
}
void MainMenu::EnableProducts() {
    Only(m_ProductsPanel);
}

void MainMenu::EnableMainMenu() {
    DisablePanels();
    if (m_MainMenuPanel) m_MainMenuPanel->SetActive(true);
}

void MainMenu::ExitApp(bool keepCredentials) {
    bool kept = true;
    if (!keepCredentials) {
        StoredCredentials::EndHeldSignIn();
        // The run forgets at once either way; only the file may still hold the credentials. The
        // language is the device's, not the account's: the next sign-in and start keep it.
        kept = Engine::PreferenceStore::DeleteAllExcept({"locale"});
        CouponWallet::Forget(); // the codes belong to the account, whatever else sign-out keeps
    }
    LoginPanel::ForgetSession();
    // Signed out: no more scan windows until the next sign-in.
    if (auto* scanner = Zentrel::Framework::Managers::BluetoothManager::Instance()) scanner->Stop();
    DisablePanels();
    if (m_LoginPanel) m_LoginPanel->EnablePanel();
    if (!kept)
        std::make_shared<Vextan::PopUpUI::PopUpMessage>(
            Vextan::Localisation::LocalisationManager::T("SIGN-OUT-NOT-KEPT"))
            ->ShowMessage();
}

void MainMenu::PlayMinigame() {
    SavedData::MinigameCouponId() = -1;
    SavedData::MinigameImage().reset();
    engine().messages().Post<std::string>(MessageType::ChangeScene, std::string("Minigame-Pilebrick-New"));
}

void MainMenu::StartScan() {
    engine().messages().Post<std::string>(MessageType::ChangeScene, std::string("Augmented Image Scanner"));
}

} // namespace Zentrel::Framework::UI
