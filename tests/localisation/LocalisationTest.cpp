/*
 * Tests the lookup of translated texts, from loading a dictionary to the widgets that show it. The
 * fixture writes two small dictionaries into a temporary folder, points the engine's resources
 * there and records the log, so tests can check returned texts, stored preferences and warnings
 * alike. A successful load replaces the current dictionary and notifies listeners, and a key is
 * put in capitals before it is looked up. The last two tests use no fixture: they read the shipped
 * dictionaries, and one also scans the app's sources for the keys they name.
 */
#include "core/AppEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UiBuilder.h"
#include "localisation/LanguageSelectionPanel.h"
#include "localisation/LocalisationButton.h"
#include "localisation/LocalisationManager.h"
#include "localisation/LocalisationSimpleUI.h"
#include "localisation/UITranslate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

using namespace Vextan::Localisation;
namespace fs = std::filesystem;

namespace {

class LocalisationTest : public ::testing::Test {
protected:
    LocalisationTest() {
        // The seed and the test's name are part of the folder's name, so two tests of this fixture
        // run at the same time by separate processes do not write into one folder.
        dir = fs::temp_directory_path() /
              ("zentrel-loc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "Dict");
        Engine::Paths::SetResourcesPath(dir.string());
        NewRun();
        Engine::PreferenceStore::DeleteAll(); // left by an earlier run of the suite
        Write("en-GB", R"({"HELLO": "Hello", "MENU-HINT": "Point the camera"})");
        Write("el-GR", R"({"HELLO": "Γειά σας", "MENU-HINT": "Στρέψτε την κάμερα"})");
        logListener =
            Engine::Log::Listen([this](Engine::LogLevel l, const std::string& t) { log.emplace_back(l, t); });
        settings.LocalisationDictionaryResourcesPath = "Dict/";
        settings.DefaultLocalisationLanguageCulture = "en-GB";
    }
    // The listener goes first, so nothing logged while the engine shuts down is recorded. The
    // resources path outlives the engine, so it is set back for the tests that follow. Passing an
    // error code keeps remove_all from throwing on a file error, which inside a destructor would
    // end the whole program.
    ~LocalisationTest() override {
        logListener.Reset();
        engine.reset();
        Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The app started again: a fresh engine over the same stored preferences.
    void NewRun() {
        // The old engine is destroyed before the new one is made. Assigning alone would build the
        // new one while the old was still alive.
        engine.reset();
        engine = std::make_unique<Engine::Engine>();
        // The same file is opened again, so preferences last across runs, while the loaded
        // dictionary does not: a new engine starts with an empty one.
        Engine::PreferenceStore::Open((dir / "prefs.json").string());
    }
    void Write(const std::string& culture, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text has been
        // written out before a load reads it. An existing file is overwritten.
        std::ofstream(dir / "Dict" / (culture + ".json")) << text;
    }
    bool Logged(Engine::LogLevel level, const std::string& text) const {
        for (auto& [l, t] : log)
            if (l == level && t.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dir;
    std::vector<std::pair<Engine::LogLevel, std::string>> log;
    Engine::Subscription logListener;
    Vextan::Framework::AppSettings settings;
    std::unique_ptr<Engine::Engine> engine;
};

TEST_F(LocalisationTest, LooksUpKeysInAnyCaseAndMarksMissingOnes) {
    int changes = 0;
    auto changeListener = LocalisationManager::onLanguageChange().Listen([&] { ++changes; });
    EXPECT_EQ(LocalisationManager::T("hello"), "HELLO_NO_KEY_"); // nothing loaded yet
    ASSERT_TRUE(LocalisationManager::LoadDicionary("Dict/", "en-GB"));
    EXPECT_TRUE(Logged(Engine::LogLevel::Info, "<color=green>LoadDicionary en-GB</color>"));
    EXPECT_EQ(LocalisationManager::CurrectLanguageCulture(), "en-GB");
    EXPECT_EQ(changes, 1);
    // The result for a missing key is the key in capitals plus the marker. Capitals are not
    // limited to ASCII: ß becomes SS, which makes the key one letter longer, and Greek letters are
    // converted too.
    const std::pair<const char*, const char*> cases[] = {
        {"menu-hint", "Point the camera"}, {"Menu-Hint", "Point the camera"}, {"HELLO", "Hello"},
        {"missing", "MISSING_NO_KEY_"},    {"straße", "STRASSE_NO_KEY_"},     {"γεια", "ΓΕΙΑ_NO_KEY_"}};
    for (auto [key, text] : cases)
        EXPECT_EQ(LocalisationManager::T(key), text) << key;
}

// A key the loaded dictionary lacks is reported once per dictionary: the warning is what fails
// a scene test or a scripted run that uses such a key. Before any load nothing is reported.
TEST_F(LocalisationTest, MissingKeysAreReportedOncePerDictionary) {
    // All warnings, or those with exactly `text`.
    auto warnings = [this](const std::string& text = "") {
        int n = 0;
        for (auto& [l, t] : log)
            n += l == Engine::LogLevel::Warning && (text.empty() || t == text);
        return n;
    };
    LocalisationManager::T("missing");
    EXPECT_EQ(warnings(), 0);
    ASSERT_TRUE(LocalisationManager::LoadDicionary("Dict/", "en-GB"));
    LocalisationManager::T("missing");
    LocalisationManager::T("Missing");
    LocalisationManager::T("hello");
    EXPECT_EQ(warnings("The en-GB dictionary has no text for MISSING."), 1);
    // A new dictionary starts the reporting afresh, so the same key is reported once more, this
    // time under el-GR.
    ASSERT_TRUE(LocalisationManager::LoadDicionary("Dict/", "el-GR"));
    LocalisationManager::T("missing");
    EXPECT_EQ(warnings("The el-GR dictionary has no text for MISSING."), 1);
    EXPECT_EQ(warnings(), 2) << "HELLO is in both";
}

TEST_F(LocalisationTest, MissingOrMalformedResourcesLeaveThePreviousDictionary) {
    ASSERT_TRUE(LocalisationManager::LoadDicionary("Dict/", "el-GR"));
    int changes = 0;
    auto changeListener = LocalisationManager::onLanguageChange().Listen([&] { ++changes; });
    EXPECT_FALSE(LocalisationManager::LoadDicionary("Dict/", "fr-FR"));
    EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "Can't load Dict/fr-FR from resources."));

    // An array, a value that is not a string, an object nested beside a good text, and broken
    // JSON. One bad value rejects the whole file: the good "x" for HELLO in the third case is not
    // taken over, as the Greek text below shows.
    for (const char* bad :
         {R"(["HELLO"])", R"({"HELLO": 5})", R"({"HELLO": "x", "NESTED": {"A": "b"}})", "{broken"}) {
        Write("xx-XX", bad);
        EXPECT_FALSE(LocalisationManager::LoadDicionary("Dict/", "xx-XX")) << bad;
    }
    EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "Dictionary Dict/xx-XX is not a JSON object of strings"));
    EXPECT_EQ(LocalisationManager::CurrectLanguageCulture(), "el-GR");
    EXPECT_EQ(LocalisationManager::T("hello"), "Γειά σας");
    EXPECT_EQ(changes, 0);
}

TEST_F(LocalisationTest, StartupLoadUsesTheStoredLocaleOrStoresTheDefault) {
    LocalisationManager::StartupLoad(settings); // first run
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "en-GB");
    EXPECT_EQ(LocalisationManager::T("HELLO"), "Hello");

    Engine::PreferenceStore::SetString("locale", ""); // empty counts as missing
    NewRun();
    LocalisationManager::StartupLoad(settings);
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "en-GB");

    Engine::PreferenceStore::SetString("locale", "el-GR");
    LocalisationManager::StartupLoad(settings);
    EXPECT_EQ(LocalisationManager::T("HELLO"), "Γειά σας");

    Engine::PreferenceStore::SetString("locale", "de-DE"); // stored, but no resource
    NewRun();
    // There is no fallback to the default here: the load fails, the dictionary stays empty as it
    // was in the new engine, and the stored choice is left as it is.
    LocalisationManager::StartupLoad(settings);
    EXPECT_TRUE(LocalisationManager::dictionary().empty());
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "de-DE");
}

TEST_F(LocalisationTest, AppEngineCreationRunsTheStartupLoad) {
    // Has to come before the AppEngine component is added, because it is the component's creation
    // that runs the load.
    LocalisationManager::AddStartupLoadToAppEngine();
    Engine::GameObject::Create("App")->AddComponent<Vextan::Framework::AppEngine>(settings);
    EXPECT_EQ(LocalisationManager::CurrectLanguageCulture(), "en-GB");
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "en-GB");
}

// It is a component so that it can sit on a game object, and a LanguageSelectionPanel so that a
// LocalisationButton can report to it. The last culture reported is kept for the test to read.
struct Panel : Engine::Component, LanguageSelectionPanel {
    std::string selected;
    void SetSelectedLanguage(const std::string& c) override { selected = c; }
};

TEST_F(LocalisationTest, LiveWidgetsTranslateAgainWhenTheLanguageChanges) {
    Engine::Engine& engine = *this->engine;
    Engine::GameObject::Create("App")->AddComponent<Vextan::Framework::AppEngine>(settings);
    LocalisationManager::LoadDicionary("Dict/", "en-GB");
    auto* canvas = Engine::UiBuilder::MakeCanvas("Canvas");
    auto* greeting = Engine::UiBuilder::Label(&canvas->gameObject(), "Greeting", "Hello");
    greeting->gameObject().AddComponent<UITranslate>();
    auto* unknown = Engine::UiBuilder::Label(&canvas->gameObject(), "Unknown", "Nope");
    unknown->gameObject().AddComponent<UITranslate>();
    auto* blank = Engine::UiBuilder::Label(&canvas->gameObject(), "Blank", "");
    blank->gameObject().AddComponent<UITranslate>();
    auto* hint = Engine::UiBuilder::Label(&canvas->gameObject(), "Hint", "");
    hint->gameObject().AddComponent<LocalisationSimpleUI>(std::make_shared<LocalisationTextTag>("menu-hint"));
    auto* lonely = Engine::GameObject::Create("Lonely");
    lonely->AddComponent<LocalisationSimpleUI>(std::make_shared<LocalisationTextTag>("hello"));
    auto* panel = Engine::GameObject::Create("Settings")->AddComponent<Panel>();
    auto* greek = Engine::UiBuilder::MakeButton(&canvas->gameObject(), "Greek", "Ελληνικά", {100, 100});
    greek->gameObject().AddComponent<LocalisationButton>("el-GR", panel);
    // By the end of this step the widgets have translated themselves. UITranslate takes the
    // label's own text as the key, so "Hello" is looked up as HELLO and "Nope" ends up as a
    // missing-key marker.
    engine.Step();

    EXPECT_EQ(greeting->text(), "Hello");
    EXPECT_EQ(unknown->text(), "NOPE_NO_KEY_");
    EXPECT_EQ(hint->text(), "Point the camera");
    EXPECT_EQ(blank->text(), "");
    // With no text there is no key to look up, so the component has removed itself and leaves the
    // label blank.
    EXPECT_EQ(blank->GetComponent<UITranslate>(), nullptr);
    EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "Text componennt is missing : Lonely"));

    greek->Press();
    // Read without a step in between: the press loads the dictionary and the widgets hear of it
    // before Press returns.
    EXPECT_EQ(greeting->text(), "Γειά σας");
    EXPECT_EQ(hint->text(), "Στρέψτε την κάμερα");
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "el-GR");
    EXPECT_EQ(panel->selected, "el-GR");

    // A culture without a dictionary is not remembered: the next start keeps a language it
    // has texts for, and the texts stay.
    greek->GetComponent<LocalisationButton>()->m_LocalisationCode = "fr-FR";
    greek->Press();
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "el-GR");
    EXPECT_EQ(greeting->text(), "Γειά σας");
    EXPECT_EQ(LocalisationManager::CurrectLanguageCulture(), "el-GR");

    // Destroyed widgets stop listening.
    Engine::Destroy(&greeting->gameObject());
    engine.Step();
    // The load notifies the widgets still alive. The greeting was destroyed by the step above, so
    // its pointer must not be read from here on.
    EXPECT_TRUE(LocalisationManager::LoadDicionary("Dict/", "en-GB"));
    EXPECT_EQ(hint->text(), "Point the camera");
}

TEST(ShippedDictionaries, BothLanguagesHaveTheSameKeysWithRealTexts) {
    auto read = [](const char* culture) {
        std::ifstream in(std::string(ZENTREL_ASSETS_DIR) + "/Localisation/" + culture + ".json");
        return nlohmann::json::parse(in);
    };
    auto en = read("en-GB"), el = read("el-GR");
    ASSERT_TRUE(en.is_object() && el.is_object());
    std::set<std::string> enKeys, elKeys;
    for (auto& [k, v] : en.items()) {
        enKeys.insert(k);
        EXPECT_TRUE(v.is_string() && !v.get<std::string>().empty()) << k;
        // Checked for English only; the key sets are compared below, so the Greek keys have to be
        // in capitals too.
        EXPECT_EQ(k, LocalisationManager::ToUpper(k)) << "keys are stored in capitals";
    }
    for (auto& [k, v] : el.items()) {
        elKeys.insert(k);
        EXPECT_TRUE(v.is_string() && !v.get<std::string>().empty()) << k;
    }
    EXPECT_EQ(enKeys, elKeys);
    for (const char* key :
         {"MENU-HINT", "DELETE-ACCOUNT-CONFIRM", "ACCOUNT-DELETE-SUCCESSFUL", "ACCOUNT-DELETE-UNSUCCESSFUL",
          "UNAUTHORIZED_MESSAGE", "WEBSERVICE_ERROR_MESSAGE"}) {
        EXPECT_TRUE(enKeys.count(key)) << key;
        EXPECT_NE(en[key], el[key]) << key << " is not translated";
    }
}

// Every key the app's code and scene builders name (a literal in capitals, words joined by '-'
// or '_', as the dictionaries spell them, or any literal handed straight to a lookup, which
// ignores letter case) is in both dictionaries. The engine is generic and names no key; the
// literals listed below name other things. Keys put together at run time are not in the sources:
// the lookup reports those, and every test and scripted run fails on that report.
TEST(ShippedDictionaries, HoldEveryKeyTheAppNames) {
    const std::set<std::string> notKeys{"GET",
                                        "POST",
                                        "PUT",
                                        "PATCH",
                                        "DELETE",
                                        "HEAD",
                                        "CREATE", // HTTP verbs and the legacy call's
                                        "HUD",
                                        "UI", // a game screen, a sound clip
                                        "H",
                                        "V",
                                        "ID", // the scanner's two ways of laying out, a settings field
                                        "ZENTREL_REST_HOST",
                                        "ZENTREL_API_KEY",
                                        "ZENTREL_SECRET_APP_ID"}; // environment variables
    auto read = [](const char* culture) {
        std::ifstream in(std::string(ZENTREL_ASSETS_DIR) + "/Localisation/" + culture + ".json");
        return nlohmann::json::parse(in);
    };
    const auto en = read("en-GB"), el = read("el-GR");
    // Matches a whole quoted string: "MENU-HINT" fits, while "Menu", "MENU HINT" and "MENU-" do
    // not. Group 1 is the text without the quotes.
    const std::regex literal(R"re("([A-Z][A-Z0-9]*(?:[-_][A-Z0-9]+)*)")re");
    // Finds a literal given directly to a call ending in ::T or to the making of a
    // LocalisationTextTag, such as "menu-hint", even when it starts on the line after the bracket.
    const std::regex lookup(R"re((?:::T|LocalisationTextTag>)\(\s*"([^"]+)")re");
    std::map<std::string, std::string> used; // key -> a file naming it
    for (const char* folder :
         {"ar", "beacons", "core", "data", "localisation", "minigame", "rest", "scenes", "ui"})
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(ZENTREL_SOURCE_DIR) / "src" / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            // The extra brackets around the first iterator are needed: without them the line would
            // declare a function and not a string.
            const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator m(code.begin(), code.end(), literal), end; m != end; ++m)
                if (!notKeys.count((*m)[1])) used.emplace((*m)[1], entry.path().filename().string());
            // These literals may be in small letters, so they are put in capitals to match the
            // dictionaries. emplace keeps the file that named a key first.
            for (std::sregex_iterator m(code.begin(), code.end(), lookup), end; m != end; ++m)
                used.emplace(LocalisationManager::ToUpper((*m)[1]), entry.path().filename().string());
        }
    EXPECT_GT(used.size(), 150u) << "the scan found too few keys to be reading the sources";
    for (const auto& [key, file] : used) {
        EXPECT_TRUE(en.contains(key)) << key << " (named in " << file << ") is not in en-GB";
        EXPECT_TRUE(el.contains(key)) << key << " (named in " << file << ") is not in el-GR";
    }
}

} // namespace
