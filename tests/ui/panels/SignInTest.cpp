// The sign-in road on the headless engine against the demo backend over loopback HTTP.
#include "AppOnBackend.h"
#include "PumpUntil.h"
#include "core/MessageType.h"
#include "core/PasswordProtector.h"
#include "data/SavedData.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/PreferenceStore.h"
#include "localisation/LocalisationManager.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessageManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Engine::PreferenceStore;
using Vextan::PopUpUI::PopUpMessageManager;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::UI::LoadingScreenManager;
using Zentrel::Framework::UI::LoginPanel;
using ZentrelTest::PumpUntil;

namespace {

constexpr const char* kUser = "demo";
// The tests also search the log and the preference file for this exact text, so it should stay
// distinctive enough not to occur there by chance.
constexpr const char* kPassword = "demo-pass-2026";

class SignInTest : public ZentrelTest::AppOnBackend {
protected:
    // True only when the button and both fields are all locked. A false result therefore means
    // that at least one of them accepts input, not that all do.
    bool FormLocked() {
        auto* l = Login();
        return !l->m_LoginButton->interactable && !l->m_UsernameField->interactable &&
               !l->m_PasswordField->interactable;
    }
    // The requests are read back from the log in the order they were made. This depends on the
    // wording of the log line, and it covers everything since the log was last cleared.
    std::vector<std::string> Calls() {
        std::vector<std::string> urls;
        static const std::regex call("Making call to: (.*)");
        for (auto& line : log) {
            std::smatch m;
            // The captured group is the rest of the line after the prefix, which is the bare
            // address that tests compare with the catalogue's own.
            if (std::regex_search(line, m, call)) urls.push_back(m[1]);
        }
        return urls;
    }
};

TEST_F(SignInTest, ByHandRunsTheWholeChainInOrderThenShowsTheMenuAndTheHint) {
    StartBackend();
    StartApp();
    ASSERT_NE(Login(), nullptr);
    EXPECT_TRUE(Login()->m_LoginPanel->IsActiveSelf());
    EXPECT_FALSE(FormLocked());
    // Clearing the log here leaves only the requests of the sign-in itself for the order check
    // further down.
    log.clear();
    SignInByHand(kUser, kPassword);
    // The lock and the loading screen are checked before any pumping for the answer, so they must
    // come from the press itself.
    EXPECT_TRUE(FormLocked());
    EXPECT_TRUE(LoadingScreenManager::Instance()->m_LoadingActive);
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    EXPECT_FALSE(LoadingScreenManager::Instance()->m_LoadingActive);
    // The hint is awaited separately, since the menu can be up before the pop-up has its text.
    ASSERT_TRUE(PumpUntil([&] { return !PopUpText().empty(); }));
    EXPECT_EQ(PopUpText(), Vextan::Localisation::LocalisationManager::T("MENU-HINT"));
    // Both sides of the comparison above come from the same lookup and would agree even on a
    // missing translation; this line catches that case.
    EXPECT_EQ(PopUpText().find("_NO_KEY_"), std::string::npos);
    EXPECT_FALSE(Login()->m_LoginPanel->IsActiveSelf());
    EXPECT_EQ(Login()->m_PasswordField->text(), ""); // emptied when the menu took over

    // token, shops, every shop picture, products, then every marker picture
    auto calls = Calls();
    // Three fixed requests plus one for each picture: 2 shops and 5 products would need at least
    // 10. It is an ASSERT because the indexing below would otherwise run past the end.
    ASSERT_GE(calls.size(), 3u + SavedData::Shops().size() + SavedData::ProductInfos().size());
    // The index moves on with each check, so every request is compared at its exact place in the
    // chain.
    std::size_t i = 0;
    EXPECT_NE(calls[i++].find("/oauth/v2/token"), std::string::npos);
    EXPECT_NE(calls[i++].find("/api/v2/shops/"), std::string::npos);
    for (auto& shop : SavedData::Shops())
        EXPECT_EQ(calls[i++], shop.url);
    EXPECT_NE(calls[i++].find("/api/v2/products/"), std::string::npos);
    for (auto& product : SavedData::ProductInfos())
        EXPECT_EQ(calls[i++], product.image);
    EXPECT_FALSE(SavedData::ProductInfos().empty());
    EXPECT_TRUE(SavedData::CheckProductImages());

    // Stored for the next start, the password only encrypted.
    EXPECT_EQ(PreferenceStore::GetInt("Autologin"), 1);
    EXPECT_EQ(PreferenceStore::GetString("Username"), kUser);
    EXPECT_TRUE(Zentrel::Framework::PasswordProtector::IsProtected(PreferenceStore::GetString("Password")));
    // The file's raw text is searched too, because a protected value in the store does not by
    // itself show what was written to disk.
    EXPECT_EQ(PreferenceFile().find(kPassword), std::string::npos);
    for (auto& line : log)
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

// The form is released in two stages: the answer ends the loading screen, but the fields stay
// locked until the user closes the pop-up.
TEST_F(SignInTest, WrongPasswordShowsOnePopUpWhoseCloseUnlocksTheForm) {
    StartBackend();
    StartApp();
    SignInByHand(kUser, "not-the-password1");
    ASSERT_TRUE(PumpUntil([&] { return !PopUpText().empty(); }));
    EXPECT_FALSE(LoadingScreenManager::Instance()->m_LoadingActive);
    EXPECT_TRUE(FormLocked());
    EXPECT_EQ(PopUpText(), Vextan::Localisation::LocalisationManager::T("SERVER-WRONG-CREDENTIALS"));
    // The queue holds the messages waiting behind the one on screen, so an empty queue means the
    // failure was reported once.
    EXPECT_TRUE(PopUpMessageManager::messagesQueue().empty()); // one pop-up, nothing behind it
    PopUpMessageManager::Instance()->closeButton->Press();
    engine->Step();
    EXPECT_FALSE(FormLocked());
    EXPECT_EQ(Login()->m_PasswordField->text(), "");
    // Only the password has to be typed again; the user name stays in its field.
    EXPECT_EQ(Login()->m_UsernameField->text(), kUser);
    // A refused sign-in must leave nothing behind that would make the next start try it again.
    EXPECT_FALSE(PreferenceStore::HasKey("Autologin"));
    EXPECT_FALSE(MenuShown());
}

TEST_F(SignInTest, UnreachableServerGetsAReadableMessageAndReleasesTheForm) {
    StartBackend();
    StartApp();
    // Open idle connections are dropped before the server goes, so the sign-in has to make a new
    // connection, and that one finds nobody.
    Engine::HttpClient::Instance().CloseIdleConnections();
    backend.reset(); // nothing answers any more
    SignInByHand(kUser, kPassword);
    ASSERT_TRUE(PumpUntil([&] { return !PopUpText().empty(); }, 30));
    EXPECT_EQ(PopUpText(), Vextan::Localisation::LocalisationManager::T("LOGIN-SERVER-UNREACHABLE"));
    EXPECT_EQ(PopUpText().find("_NO_KEY_"), std::string::npos);
    PopUpMessageManager::Instance()->closeButton->Press();
    engine->Step();
    EXPECT_FALSE(FormLocked());
}

// Complete and readable credentials are stored from the start, so the value of Autologin alone
// decides whether anything is sent.
TEST_F(SignInTest, StoredCredentialsSignInByThemselvesOnlyWithAutologinOne) {
    StartBackend();
    PreferenceStore::SetString("Username", kUser);
    PreferenceStore::SetString("Password", *Zentrel::Framework::PasswordProtector::Protect(kPassword));
    // Zero is stored as it is, while -1 stands for a key that does not exist at all.
    for (int autologin : {0, -1}) {
        if (autologin < 0)
            PreferenceStore::DeleteKey("Autologin");
        else
            PreferenceStore::SetInt("Autologin", autologin);
        StartApp();
        // An automatic sign-in that should not happen gets half a second to betray itself before
        // the form and the requests are checked.
        engine->RunFor(0.5);
        EXPECT_FALSE(FormLocked()) << autologin;
        EXPECT_EQ(Login()->m_UsernameField->text(), "") << autologin;
        EXPECT_TRUE(Calls().empty());
        // The next round needs a freshly started app. The stored credentials outlive the old
        // engine, and the last part of the test relies on that.
        NewEngine();
    }
    PreferenceStore::SetInt("Autologin", 1);
    StartApp();
    // With the value 1 the name is filled in and the form locked before any answer is awaited.
    EXPECT_EQ(Login()->m_UsernameField->text(), kUser);
    EXPECT_TRUE(FormLocked());
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
}

TEST_F(SignInTest, PlainStoredPasswordIsUsedOnceAndReplacedEncrypted) {
    StartBackend();
    PreferenceStore::SetInt("Autologin", 1);
    PreferenceStore::SetString("Username", kUser);
    PreferenceStore::SetString("Password", kPassword); // as an older version left it
    StartApp();
    // Hidden as soon as it was read, before the answer to the sign-in is known.
    EXPECT_TRUE(Zentrel::Framework::PasswordProtector::IsProtected(PreferenceStore::GetString("Password")));
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    // Checked again after success, because a completed sign-in stores the credentials and must not
    // bring the plain text back.
    EXPECT_TRUE(Zentrel::Framework::PasswordProtector::IsProtected(PreferenceStore::GetString("Password")));
    EXPECT_EQ(PreferenceFile().find(kPassword), std::string::npos);
}

TEST_F(SignInTest, UnreadableStoredPasswordIsNeverSent) {
    StartBackend();
    PreferenceStore::SetInt("Autologin", 1);
    PreferenceStore::SetString("Username", kUser);
    PreferenceStore::SetString("Password", *Zentrel::Framework::PasswordProtector::Protect(kPassword));
    // The key is deleted after the password was encrypted, so the stored value still looks
    // protected but can no longer be read.
    Engine::SecureKeyStore::Instance().DeleteKey(Zentrel::Framework::PasswordProtector::KeyName); // key lost
    StartApp();
    engine->RunFor(0.5);
    // No request at all is allowed here: sending an unreadable password would only earn a refusal
    // from the server.
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(FormLocked());
    // Only the password is lost: the user name waits in its field for the password to be typed.
    EXPECT_EQ(Login()->m_UsernameField->text(), kUser);
    EXPECT_EQ(Login()->m_PasswordField->text(), "");
    bool warned = false;
    for (auto& line : log)
        warned |= line.find("key of the stored password is gone") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(SignInTest, ComingBackSignsInAgainWithEveryMarkerCached) {
    StartBackend();
    StartApp();
    SignInByHand(kUser, kPassword);
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    // The number of cached markers is noted before the scene reloads, to be compared once the new
    // scene is up.
    const auto markers = SavedData::ProductImages().size();
    // From here on the log holds only what the second sign-in requests.
    log.clear();
    // Back from the scanner: a new menu, the login panel again, automatic sign-in.
    SavedData::AssetImages()[1] = nullptr;
    LoadMain();
    // The entry planted above must be gone while the product pictures stay: loading the main scene
    // empties the one cache and keeps the other.
    EXPECT_TRUE(SavedData::AssetImages().empty());
    EXPECT_EQ(SavedData::ProductImages().size(), markers);
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    // Each request of the second sign-in is held against each product picture; a single match
    // means the cache was bypassed.
    for (auto& url : Calls())
        for (auto& product : SavedData::ProductInfos())
            EXPECT_NE(url, product.image) << "downloaded again";
}

TEST_F(SignInTest, EmptyProductListShowsTheMenuAsSoonAsItArrives) {
    nlohmann::json seed;
    {
        // The real seed is the starting point and only its products are replaced, so the rest of
        // the catalogue still answers as usual.
        std::ifstream in(fs::path(ZENTREL_SOURCE_DIR) / "tools/backend/seed/catalogue.json");
        in >> seed;
    }
    seed["products"] = nlohmann::json::array();
    const auto seedFile = dir / "empty-catalogue.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the backend is started on it.
    std::ofstream(seedFile) << seed.dump();
    StartBackend(seedFile.string());
    StartApp();
    SignInByHand(kUser, kPassword);
    // With no marker pictures to download, no finished download can bring up the menu; the empty
    // list itself has to do it.
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    EXPECT_TRUE(SavedData::ProductInfos().empty());
    EXPECT_FALSE(LoadingScreenManager::Instance()->m_LoadingActive);
}

TEST_F(SignInTest, SignOutForgetsTheAccountKeepsTheLanguageAndLeftScenesHearNothing) {
    StartBackend();
    StartApp();
    // The locale is given a value of its own, so that a sign-out which wiped all preferences would
    // be noticed.
    PreferenceStore::SetString("locale", "el-GR");
    SignInByHand(kUser, kPassword);
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    Menu()->m_ExitButton->Press();
    EXPECT_FALSE(PreferenceStore::HasKey("Autologin"));
    EXPECT_FALSE(PreferenceStore::HasKey("Password"));
    EXPECT_EQ(PreferenceStore::GetString("locale"), "el-GR");
    EXPECT_TRUE(Login()->m_LoginPanel->IsActiveSelf());
    EXPECT_EQ(Login()->m_UsernameField->text(), kUser);

    // Leave the main scene: its menu is gone and menu messages reach nobody.
    engine->scenes().Register("Elsewhere", [](Engine::Scene&) { Engine::GameObject::Create("Other"); });
    engine->LoadScene("Elsewhere");
    // A count of zero shows that the menu gave up its subscription when its scene was left.
    EXPECT_EQ(engine->messages().ObserverCount(Vextan::Framework::MessageType::MenuMain), 0u);
    engine->messages().Post(Vextan::Framework::MessageType::MenuMain);
    // One message without a value and one with a value are sent to nobody. An observer left behind
    // would be called here on objects that no longer exist.
    engine->messages().Post<bool>(Vextan::Framework::MessageType::MenuLogin, false);
    engine->Step();
}

TEST_F(SignInTest, MenuButtonsOpenPanelsOverTheMenuAndBackLeavesOnlyTheMenu) {
    StartBackend();
    StartApp();
    SignInByHand(kUser, kPassword);
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    // The pointer can be kept for the whole test because no scene is loaded after this point.
    auto* menu = Menu();
    menu->m_OpenProductsButton->Press();
    EXPECT_TRUE(menu->m_ProductsPanel->m_ProductsPanel->IsActiveSelf());
    EXPECT_TRUE(MenuShown());
    menu->m_ProductsPanel->m_CancelButton->Press();
    EXPECT_FALSE(menu->m_ProductsPanel->m_ProductsPanel->IsActiveSelf());
    EXPECT_TRUE(MenuShown());

    std::vector<std::string> scenes;
    // The subscription is held in a variable so that it lasts through the presses below, and the
    // names are collected in the order they are posted.
    auto sceneObserver = engine->messages().Subscribe<std::string>(
        Vextan::Framework::MessageType::ChangeScene, [&](const std::string& s) { scenes.push_back(s); });
    // Any value other than -1 would do; it makes the reset visible after the buttons are pressed.
    SavedData::MinigameCouponId() = 7;
    menu->m_PlayGameButton->Press();
    menu->m_ScanButton->Press();
    EXPECT_EQ(SavedData::MinigameCouponId(), -1);
    // Comparing the whole list checks the names, their order and that each press asked for exactly
    // one scene.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Minigame-Pilebrick-New", "Augmented Image Scanner"}));
}

} // namespace
