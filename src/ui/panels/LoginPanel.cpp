#include "ui/panels/LoginPanel.h"

#include "beacons/BluetoothManager.h"
#include "core/MessageType.h"
#include "core/PasswordProtector.h"
#include "data/JsonManager.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Time.h"
#include "engine/storage/PreferenceStore.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/panels/FormFields.h"
#include "ui/panels/ServerText.h"
#include "ui/panels/StoredCredentials.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessage.h"

#include <algorithm>

namespace Zentrel::Framework::UI {

using Engine::PreferenceStore;
using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;
using Zentrel::Framework::Data::SavedData;

namespace {
constexpr const char* kUsername = StoredCredentials::UsernameKey;
constexpr const char* kPassword = StoredCredentials::PasswordKey;

// What sign-in remembers for the rest of the run.
struct RunSession {
    bool hintShown = false;
};
RunSession& Session() {
    return Engine::Engine::RunningState<RunSession>("LoginPanel");
}
} // namespace

void LoginPanel::Awake() {
    // The base class wires the cancel button; leaving this call out would make that button do
    // nothing.
    MenuPanel::Awake();
    Wire(m_LoginButton, [this] { Login(); });
    Wire(m_RegisterButton, [this] { Register(); });
    Wire(m_ForgotPasswordButton, [this] { ForgotPassword(); });
}

void LoginPanel::SetFormInteractable(bool value) {
    if (m_UsernameField) m_UsernameField->interactable = value;
    if (m_PasswordField) m_PasswordField->interactable = value;
    FormFields::SetInteractable(m_LoginButton, value);
}

void LoginPanel::ForgetSession() {
    // A sign-in after a sign-out is a new session, perhaps of someone else, who gets the hint.
    Session().hintShown = false;
    RestManager::ForgetTokens();
}

bool LoginPanel::ResumeSession() {
    if (!RestManager::HasValidToken() || SavedData::ProductInfos().empty()) return false;
    // After this frame: the menu is still opening the panels it shows first.
    Invoke([this] { engine().messages().Post(MessageType::MenuMain); }, 0);
    return true;
}

void LoginPanel::OnEnablePanel() {
    if (ResumeSession()) return;
    SetFormInteractable(true);
    // Signed in earlier in this run but not remembered: the token still answers, so the catalogue
    // is fetched with it rather than asking for a password the user typed minutes ago.
    if (StoredCredentials::SignInHeld()) {
        SetFormInteractable(false);
        LoadingScreenManager::ShowLoading();
        return SignedIn();
    }
    if (!StoredCredentials::AutologinOn()) return;
    // The user name is stored in the clear and stays usable whatever became of the password.
    if (m_UsernameField && PreferenceStore::HasKey(kUsername))
        m_UsernameField->SetText(PreferenceStore::GetString(kUsername));
    auto revealed = PasswordProtector::Reveal(PreferenceStore::GetString(kPassword));
    // A password that cannot be read is as good as none: the user types it again.
    if (!revealed.password) return;
    // A clear value from an earlier version does not wait for a good sign-in to be hidden.
    if (revealed.wasPlain) {
        if (auto sealed = PasswordProtector::Protect(*revealed.password))
            PreferenceStore::SetString(kPassword, *sealed);
        else
            PreferenceStore::DeleteKey(kPassword);
    }
    if (m_PasswordField) m_PasswordField->SetText(*revealed.password);
    Login();
}

void LoginPanel::OnDisablePanel() {
    // The password does not stay in the widget after closing; the user name does.
    FormFields::Empty(m_PasswordField);
}

void LoginPanel::Register() {
    engine().messages().Post(MessageType::MenuRegister);
}

void LoginPanel::ForgotPassword() {
    engine().messages().Post(MessageType::MenuCredentials);
}

std::string LoginPanel::HandleErrorMessages(const RestUtil::RestCallError& error) {
    auto body = Vextan::Utils::JsonManager::DeserializedJson<RestUtil::RestLoginError>(error.Raw);
    return body ? ServerText::Localised(body->error_description) : std::string{};
}

void LoginPanel::Login() {
    m_SignInStarted = Engine::Time::unscaledTime();
    SetFormInteractable(false);
    LoadingScreenManager::ShowLoading();
    const std::string username = FormFields::TextOf(m_UsernameField);
    const std::string password = FormFields::TextOf(m_PasswordField);
    Engine::Ref<LoginPanel> self = this;
    RestManager::GetAccessToken(
        username, password,
        [self, username, password] {
            if (!self) return LoadingScreenManager::HideLoading();
            StoredCredentials::Store(username, password);
            self->SignedIn();
        },
        [self](const RestUtil::RestCallError& error) {
            LoadingScreenManager::HideLoading();
            if (!self) return;
            std::string text = HandleErrorMessages(error);
            // No OAuth2 answer at all (no connection, a proxy's page): say so in the user's words.
            if (text.empty())
                text = LocalisationManager::T(error.Code == 0 ? "LOGIN-SERVER-UNREACHABLE" : "LOGIN-FAILED");
            std::make_shared<PopUpMessage>(text, [self] {
                if (!self) return;
                self->SetFormInteractable(true);
                FormFields::Empty(self->m_PasswordField);
            })->ShowMessage();
        });
}

void LoginPanel::SignedIn() {
    // Not awaited: the shop list is fetched while the radio comes up.
    if (auto* scanner = Zentrel::Framework::Managers::BluetoothManager::Instance()) scanner->Init();
    LoadShops();
}

void LoginPanel::LoadShops() {
    Engine::Ref<LoginPanel> self = this;
    RestManager::GetShops(
        [self](const std::vector<Data::Shop>& shops) {
            if (!self) return LoadingScreenManager::HideLoading();
            // The whole list is replaced, so a second sign-in does not add the same shops twice.
            SavedData::Shops() = shops;
            for (auto& shop : SavedData::Shops())
                SavedData::AddShopImage(shop.shopId, shop.url);
            self->LoadProducts();
        },
        ChainError());
}

void LoginPanel::LoadProducts() {
    Engine::Ref<LoginPanel> self = this;
    RestManager::GetProductInfos(
        [self](const std::vector<Data::ProductInfo>& products) {
            if (!self) return LoadingScreenManager::HideLoading();
            SavedData::ProductInfos() = products;
            for (auto& product : SavedData::ProductInfos())
                SavedData::AddImage(product.productId, product.image);
            self->m_MenuShown = false;
            const double budget = std::min(
                MarkerWaitSeconds, MarkerWaitShare * (Engine::Time::unscaledTime() - self->m_SignInStarted));
            SavedData::PopulateProductImages([self] {
                if (self)
                    self->ShowMainMenu();
                else
                    LoadingScreenManager::HideLoading();
            });
            // A large catalogue keeps arriving behind the menu, its progress on the scan button.
            if (self && !self->m_MenuShown)
                self->m_MarkerWait = self->StartCoroutine(self->WaitForMarkers(budget));
        },
        ChainError());
}

Engine::Task LoginPanel::WaitForMarkers(double budget) {
    const double start = Engine::Time::unscaledTime();
    while (!m_MenuShown) {
        const double waited = Engine::Time::unscaledTime() - start;
        if (waited >= budget) break;
        // Judged from the pace so far, once a few have come: pictures that will not all be in
        // within the wait do not hold the menu for the rest of it.
        const auto total = static_cast<double>(SavedData::ProductImages().size());
        const auto arrived = total - SavedData::MarkersMissing();
        if (arrived >= std::min(total, 8.0) && waited / arrived * total > budget) break;
        co_await Engine::NextFrame{};
    }
    ShowMainMenu();
}

void LoginPanel::ShowMainMenu() {
    if (m_MenuShown) return;
    m_MenuShown = true; // which also ends WaitForMarkers
    const auto total = SavedData::ProductImages().size();
    Engine::Log::Info("Signed in: the menu shows with {0} of {1} marker pictures at hand",
                      total - static_cast<std::size_t>(SavedData::MarkersMissing()), total);
    engine().messages().Post(MessageType::MenuMain);
    LoadingScreenManager::HideLoading();
    if (Session().hintShown) return;
    Session().hintShown = true;
    std::make_shared<PopUpMessage>(LocalisationManager::T("MENU-HINT"), false)->ShowMessage();
    if (StoredCredentials::TakeNotice())
        std::make_shared<PopUpMessage>(LocalisationManager::T("LOGIN-NOT-REMEMBERED"))->ShowMessage();
}

// Shared by the shop and product requests. The Ref is captured instead of a bare this, because the
// handler can run after the panel is gone.
std::function<void(const RestUtil::RestCallError&)> LoginPanel::ChainError() {
    return [self = Engine::Ref<LoginPanel>(this)](const RestUtil::RestCallError& error) {
        if (self)
            self->FailChain(error);
        else
            LoadingScreenManager::HideLoading();
    };
}

void LoginPanel::FailChain(const RestUtil::RestCallError& error) {
    Engine::Log::Warning("{0}", error.Summary());
    // The form is back: a token that no longer brings the catalogue is not tried at every return.
    StoredCredentials::EndHeldSignIn();
    LoadingScreenManager::HideLoading();
    Engine::Ref<LoginPanel> self = this;
    std::make_shared<PopUpMessage>(LocalisationManager::T("LOGIN-CATALOGUE-FAILED"), [self] {
        if (self) self->SetFormInteractable(true);
    })->ShowMessage();
}

} // namespace Zentrel::Framework::UI
