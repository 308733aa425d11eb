#pragma once

// The app's survivors and main scene on the headless engine, talking over loopback HTTP to the
// demo backend (or to any server a test names), with a fresh preference file and key folder.
#include "BackendServer.h"
#include "DemoApp.h"
#include "DeviceFolders.h"
#include "PumpUntil.h"
#include "core/AppEngine.h"
#include "core/PasswordProtector.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/JsonFilePreferences.h"
#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PreferenceStore.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "scenes/MainScene.h"
#include "ui/panels/MainMenu.h"
#include "ui/widgets/AppWidgets.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZentrelTest {

class AppOnBackend : public ::testing::Test {
protected:
    using PopUps = Vextan::PopUpUI::PopUpMessageManager;

    void SetUp() override {
        dir = FreshDeviceFolders("zentrel-accounts");
        NewEngine();
        logListener =
            Engine::Log::Listen([this](Engine::LogLevel, const std::string& line) { log.push_back(line); });
    }

    void TearDown() override {
        logListener.Reset();
        engine.reset();
        backend.reset();
        std::filesystem::remove_all(dir);
    }

    // The demo backend, with its own catalogue when `seedFile` names one, or a generated one of
    // `generatedProducts` products.
    void StartBackend(const std::string& seedFile = {}, int generatedProducts = 0) {
        auto o = DemoBackendOptions();
        if (!seedFile.empty()) o.seedFile = seedFile;
        o.generatedProducts = generatedProducts;
        StartBackend(o);
    }
    // The demo backend on this test's folder, on any free port, quick to sign in to.
    Zentrel::Backend::BackendOptions DemoBackendOptions() const {
        Zentrel::Backend::BackendOptions o;
        o.port = 0;
        o.databaseFile = dir / "backend.db";
        o.dev = true;
        o.hashing = Zentrel::Backend::PasswordHashing::Minimal;
        return o;
    }
    void StartBackend(const Zentrel::Backend::BackendOptions& o) {
        backend = std::make_unique<Zentrel::Backend::BackendServer>(o);
        ASSERT_TRUE(backend->Start());
        host = backend->BaseUrl();
    }

    // A run of the app on this test's device; the last run ends first.
    void NewEngine() {
        engine.reset();
        engine = EngineOnDevice(dir);
    }

    // The start-up scene's survivors, then the main scene, as the app runs them.
    void StartApp() {
        NewEngine();
        RegisterDemoApp(*engine, host);
        engine->LoadScene("Startup");
        // The start-up load joins only the first engine of a process; later tests would keep
        // whatever language an earlier one left.
        Vextan::Localisation::LocalisationManager::LoadDicionary("Localisation/", "en-GB");
        LoadMain();
    }

    void LoadMain() {
        engine->LoadScene(Zentrel::Scenes::MainScene::Name);
        engine->Step(); // the menu's first frame runs Init
    }

    Zentrel::Framework::UI::MainMenu* Menu() {
        return engine->FindObjectOfType<Zentrel::Framework::UI::MainMenu>();
    }
    Zentrel::Framework::UI::LoginPanel* Login() { return Menu() ? Menu()->m_LoginPanel.Get() : nullptr; }
    Zentrel::Framework::UI::RegisterPanel* Register() { return Menu()->m_RegisterPanel.Get(); }
    Zentrel::Framework::UI::CredentialsPanel* Credentials() { return Menu()->m_CredentialsPanel.Get(); }
    Zentrel::Framework::UI::AccountPanel* Account() { return Menu()->m_AccountPanel.Get(); }
    bool MenuShown() { return Menu() && Menu()->m_MainMenuPanel && Menu()->m_MainMenuPanel->IsActiveSelf(); }
    bool LoginShown() { return Login()->m_LoginPanel->IsActiveSelf(); }
    bool Loading() {
        auto* overlay = Zentrel::Framework::UI::LoadingScreenManager::Instance();
        return overlay && overlay->m_LoadingActive;
    }

    std::string PopUpText() {
        return PopUps::currentMessage() ? PopUps::currentMessage()->Message : std::string{};
    }
    bool WaitPopUp(double seconds = 10) {
        return PumpUntil([&] { return PopUps::currentMessage() != nullptr; }, seconds);
    }
    void ClosePopUp() {
        PopUps::Instance()->closeButton->Press();
        engine->Step();
    }
    void AcceptPopUp() {
        PopUps::Instance()->acceptButton->Press();
        engine->Step();
    }
    bool AcceptShown() { return PopUps::Instance()->acceptButton->gameObject().IsActiveSelf(); }
    bool CloseShown() { return PopUps::Instance()->closeButton->gameObject().IsActiveSelf(); }

    void SignInByHand(const std::string& user, const std::string& password) {
        Login()->m_UsernameField->SetText(user);
        Login()->m_PasswordField->SetText(password);
        Login()->m_LoginButton->Press();
    }
    // Signed in, the hint closed, the main menu on screen.
    void SignedIn(const std::string& user, const std::string& password) {
        SignInByHand(user, password);
        ASSERT_TRUE(PumpUntil([&] { return MenuShown() && PopUps::currentMessage() != nullptr; }, 30));
        ClosePopUp();
    }

    // The newest code the backend "sent" to this user, of the given kind.
    std::optional<std::string> CodeFor(const std::string& username, const std::string& kind) {
        auto messages = backend->Outbox();
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->username == username && it->kind == kind) return it->token;
        return std::nullopt;
    }

    std::string PreferenceFile() {
        std::ifstream in(dir / "preferences.json");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::optional<std::string> StoredPassword() {
        return Zentrel::Framework::PasswordProtector::Reveal(Engine::PreferenceStore::GetString("Password"))
            .password;
    }
    // Neither the log nor the preference file holds `secret` in the clear.
    void ExpectNowhere(const std::string& secret) {
        EXPECT_EQ(PreferenceFile().find(secret), std::string::npos);
        for (auto& line : log)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    std::filesystem::path dir;
    std::unique_ptr<Zentrel::Backend::BackendServer> backend;
    std::string host;
    std::unique_ptr<Engine::Engine> engine;
    std::vector<std::string> log;
    Engine::Subscription logListener;
};

} // namespace ZentrelTest
