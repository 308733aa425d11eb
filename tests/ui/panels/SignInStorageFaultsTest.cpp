// Sign-in and sign-out when the device's folders fail the app: a full disk, a key folder or a
// config folder that refuses writes. The session and the sign-out hold for the run, and the user
// hears once what will not outlast it.
#include "AppOnBackend.h"
#include "FaultyFolders.h"
#include "HostileBackend.h"
#include "PumpUntil.h"
#include "localisation/LocalisationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using Engine::PreferenceStore;
using Vextan::Localisation::LocalisationManager;
using ZentrelTest::PumpUntil;

namespace {

constexpr const char* kUser = "demo";
constexpr const char* kPassword = "demo-pass-2026";

class SignInStorageFaultsTest : public ZentrelTest::AppOnBackend {
protected:
    // The preferences in a config folder of their own and the keys in the data folder, as on a
    // device, so that either can be made to refuse writes.
    fs::path ConfigDir() { return dir / "config"; }
    fs::path KeyDir() { return dir / "data" / "keys"; }

    void StartOn(const std::string& backendHost) {
        engine.reset();
        engine = std::make_unique<Engine::Engine>();
        engine->services().Set<Engine::Preferences>(
            std::make_unique<Engine::JsonFilePreferences>((ConfigDir() / "preferences.json").string()));
        engine->services().Set<Engine::SecureKeyStore>(
            std::make_unique<Engine::KeyFileStore>(KeyDir().string()));
        ZentrelTest::RegisterDemoApp(*engine, backendHost);
        engine->LoadScene("Startup");
        LocalisationManager::LoadDicionary("Localisation/", "en-GB");
        LoadMain();
    }

    // The pop-up on screen once one shows, closed; empty when none came.
    std::string NextPopUp(double seconds = 10) {
        if (!WaitPopUp(seconds)) return {};
        std::string text = PopUpText();
        ClosePopUp();
        return text;
    }

    int Count(const std::string& part) {
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [&](auto& line) { return line.find(part) != std::string::npos; }));
    }
};

int TokenCalls(ZentrelTest::LoopbackServer& server) {
    int n = 0;
    for (auto& r : server.requests())
        n += r.path == "/oauth/v2/token";
    return n;
}

TEST_F(SignInStorageFaultsTest, AnUnrememberedSignInHoldsForTheRunAndIsToldOnce) {
    struct Case {
        const char* fault;
        std::function<std::shared_ptr<void>()> make;
    };
    const Case cases[] = {
        {"full disk", [] { return std::make_shared<ZentrelTest::FullDisk>(0); }},
        {"key folder refused", [this] { return std::make_shared<ZentrelTest::RefusedFolder>(KeyDir()); }},
        {"config folder refused",
         [this] { return std::make_shared<ZentrelTest::RefusedFolder>(ConfigDir()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ZentrelTest::HostileBackend backend; // answers from memory: a full disk does not stop it
        StartOn(backend.host());
        auto fault = c.make();
        SignInByHand(kUser, kPassword);
        ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
        EXPECT_EQ(NextPopUp(), LocalisationManager::T("MENU-HINT"));
        EXPECT_EQ(NextPopUp(), LocalisationManager::T("LOGIN-NOT-REMEMBERED"));

        // Back from the scanner: the menu again on the same token, not an empty form, and no
        // second notice.
        backend.server().Clear();
        LoadMain();
        ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30)) << "login form shown: " << LoginShown();
        EXPECT_EQ(NextPopUp(), LocalisationManager::T("MENU-HINT"));
        EXPECT_EQ(NextPopUp(1), "");
        EXPECT_EQ(TokenCalls(backend.server()), 0);
        bool shopsWithToken = false;
        for (auto& r : backend.server().requests())
            shopsWithToken |= r.path.find("/api/v2/shops/") != std::string::npos &&
                              r.Header("authorization") == "Bearer AT-hostile-1";
        EXPECT_TRUE(shopsWithToken);

        // Signing out ends it: the next return asks for the password.
        Menu()->m_ExitButton->Press();
        while (!NextPopUp(0.5).empty()) {
        }
        LoadMain();
        engine->RunFor(0.5);
        EXPECT_TRUE(LoginShown());
        EXPECT_FALSE(Loading());
        EXPECT_FALSE(MenuShown());
        fault.reset();
        engine.reset();
    }
}

TEST_F(SignInStorageFaultsTest, AHeldSignInWhoseCatalogueFailsGivesTheFormBack) {
    auto backend = std::make_unique<ZentrelTest::HostileBackend>();
    StartOn(backend->host());
    ZentrelTest::RefusedFolder keys(KeyDir());
    SignInByHand(kUser, kPassword);
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    while (!NextPopUp(0.5).empty()) {
    }
    Engine::HttpClient::Instance().CloseIdleConnections();
    backend.reset(); // nothing answers any more
    LoadMain();
    EXPECT_EQ(NextPopUp(30), LocalisationManager::T("LOGIN-CATALOGUE-FAILED"));
    EXPECT_TRUE(LoginShown());
    LoadMain();
    engine->RunFor(0.5);
    EXPECT_FALSE(Loading());
    EXPECT_TRUE(Login()->m_LoginButton->interactable);
}

TEST_F(SignInStorageFaultsTest, ASignOutTheConfigFolderRefusesHoldsForTheRunAndSaysItWillNotLast) {
    StartBackend();
    StartOn(host);
    SignedIn(kUser, kPassword);
    {
        ZentrelTest::RefusedFolder readOnly(ConfigDir());
        log.clear();
        Menu()->m_ExitButton->Press();
        EXPECT_EQ(NextPopUp(), LocalisationManager::T("SIGN-OUT-NOT-KEPT"));
        EXPECT_FALSE(PreferenceStore::HasKey("Autologin"));

        // The run keeps the sign-out: a return finds the form, with nothing sent.
        LoadMain();
        engine->RunFor(0.5);
        EXPECT_TRUE(LoginShown());
        EXPECT_FALSE(Loading());
        EXPECT_EQ(Count("/oauth/v2/token"), 0);

        // Signing in again in the same run of failures adds no second line about the same write.
        SignInByHand(kUser, kPassword);
        ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
        EXPECT_EQ(NextPopUp(), LocalisationManager::T("MENU-HINT"));
        EXPECT_EQ(NextPopUp(), LocalisationManager::T("LOGIN-NOT-REMEMBERED"));
        EXPECT_EQ(Count("Preferences could not be saved"), 1);
    }
    // As the message said: the file still holds the first sign-in, and the next start uses it.
    log.clear();
    StartOn(host);
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    EXPECT_EQ(Count("/oauth/v2/token"), 1);
}

} // namespace
