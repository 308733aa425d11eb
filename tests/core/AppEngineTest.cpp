/*
 * Runs the app engine component inside a real engine and checks its single-instance rule, its
 * creation steps, its per-frame update event and the input events of its input manager. Engine
 * tests share a fixture that owns the running engine; they place objects, step frames by hand and
 * then read the static accessors, captured log lines or recorded events. The settings tests need
 * no engine: they feed JSON text or a path to the parser and inspect either the filled record or
 * the error string.
 */
#include "core/AppEngine.h"
#include "core/AppSettings.h"
#include "core/InputManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"

#include <gtest/gtest.h>

using namespace Vextan::Framework;

namespace {

// The listener captures this, so an instance must stay where it was built; a copy or move would
// leave the callback writing to the old object. Because lines is declared before listener, it
// exists before the first callback can arrive and is destroyed after the subscription.
struct LogCapture {
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;
    Engine::Subscription listener =
        Engine::Log::Listen([this](Engine::LogLevel l, const std::string& t) { lines.emplace_back(l, t); });
    // Matches the whole text and ignores the level, so a message with anything added before or
    // after it is not counted.
    int Count(const std::string& text) const {
        int n = 0;
        for (auto& [l, t] : lines)
            n += (t == text);
        return n;
    }
};

class AppEngineTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test gets its own engine and
    // no instance carries over.
    Engine::Engine engine;
};

TEST_F(AppEngineTest, SecondInstanceRemovesItselfWithOneError) {
    LogCapture log;
    AppSettings first;
    first.RestHost = "http://first";
    AppSettings second;
    second.RestHost = "http://second";
    engine.scenes().Register("S", [&](Engine::Scene&) {
        Engine::GameObject::Create("A")->AddComponent<AppEngine>(first);
        Engine::GameObject::Create("B")->AddComponent<AppEngine>(second);
    });
    engine.LoadScene("S");
    engine.Step();
    // Both components are added while the scene is built, yet exactly one error is expected: A is
    // accepted silently and only B complains.
    EXPECT_EQ(log.Count("You can not have more than one instance of the AppEngine."), 1);
    ASSERT_TRUE(AppEngine::instanceExists());
    EXPECT_EQ(AppEngine::Settings()->RestHost, "http://first");
    // A is looked up in the persistent scene because the surviving instance moves there, while B
    // must be gone from the scene that was loaded.
    EXPECT_EQ(engine.persistentScene().FindRoot("A")->name(), "A");
    EXPECT_EQ(engine.activeScene().FindRoot("B"), nullptr);
    EXPECT_EQ(Engine::Screen::Current().sleepTimeout, Engine::Screen::NeverSleep);
}

TEST_F(AppEngineTest, MissingInstanceLogsAndYieldsNothing) {
    LogCapture log;
    EXPECT_EQ(AppEngine::Settings(), nullptr);
    EXPECT_FALSE(AppEngine::instanceExists());
    // The two calls above log one line each, since asking whether an instance exists also reports
    // its absence.
    EXPECT_EQ(log.Count("AppEngine instance is missing."), 2);
}

TEST_F(AppEngineTest, CreationStepsRunLastAndManagedUpdateTicksEachFrame) {
    std::vector<std::string> order;
    // The step is added before the component exists and records whether inputManager was already
    // set when it ran, which turns the order of creation into a string that can be compared.
    AppEngine::AddCreationStep(
        [&](AppEngine& e) { order.push_back(e.inputManager ? "step-after-input" : "step-too-early"); });
    Engine::GameObject::Create("App")->AddComponent<AppEngine>();
    int ticks = 0;
    auto tick = AppEngine::ManagedUpdate().Listen([&] { ++ticks; });
    // At 60 frames per second 0.05 s is 3 frames, hence the 3 ticks expected below.
    engine.RunFor(0.05);
    tick.Reset();
    EXPECT_EQ(order, (std::vector<std::string>{"step-after-input"}));
    EXPECT_EQ(ticks, 3);
}

TEST_F(AppEngineTest, InputManagerReportsClicksAndMovement) {
    Engine::Input::Current().mousePosition = {100, 200, 5};
    auto* app = Engine::GameObject::Create("App")->AddComponent<AppEngine>();
    std::vector<std::string> events;
    auto left = app->inputManager->OnLeftClick.Listen(
        [&](Engine::Vector2 p) { events.push_back("left " + std::to_string((int)p.x)); });
    auto right = app->inputManager->OnRightClick.Listen([&](Engine::Vector2) { events.push_back("right"); });
    engine.Step();
    Engine::Input::Current().mousePosition = {110, 190, 0};
    engine.Step();
    // Subscribing late still measures against the previous frame, not the subscription.
    Engine::Vector2 delta{};
    auto moves =
        app->inputManager->OnPositionChange.Listen([&](Engine::Vector2, Engine::Vector2 d) { delta = d; });
    // The previous frame ended at (110, 190), so this move gives 115 - 110 = 5 and 180 - 190 =
    // -10.
    Engine::Input::Current().mousePosition = {115, 180, 0};
    Engine::Input::Current().Press(0);
    Engine::Input::Current().Press(1);
    engine.Step();
    EXPECT_EQ(delta, (Engine::Vector2{5, -10}));
    // Pressing alone reports nothing; a click is reported on release.
    EXPECT_TRUE(events.empty());
    Engine::Input::Current().Release(1);
    engine.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"right"}));
    events.clear();
    // Button 0 is still held from before, so releasing both in one frame must yield both clicks,
    // left ahead of right.
    Engine::Input::Current().Press(1);
    engine.Step();
    Engine::Input::Current().Release(0);
    Engine::Input::Current().Release(1);
    engine.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"left 115", "right"}));
}

TEST(AppSettingsTest, ParsesTheShippedFileAndNamesTheProblemOtherwise) {
    std::string error;
    auto shipped = AppSettings::LoadFromFile(std::string(ZENTREL_ASSETS_DIR) + "/AppSettings.json", error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_EQ(shipped->DefaultLocalisationLanguageCulture, "en-GB");
    EXPECT_FALSE(shipped->RestHost.empty());

    // Each row pairs a body with a fragment its error must contain. The last number, 4294967297,
    // is 2^32 + 1 and would wrap to 1 if simply narrowed to 32 bits; 1e400 is beyond the range of
    // a double.
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {"[]", "must be a JSON object"},
        {R"({"LocalisationDictionaryResourcesPath":"L/","DefaultLocalisationLanguageCulture":"en-GB",
             "ApiKey":"a","SecretAppID":"s"})",
         "\"RestHost\" is missing"},
        {R"({"LocalisationDictionaryResourcesPath":"L/","DefaultLocalisationLanguageCulture":"en-GB",
             "RestHost":5,"ApiKey":"a","SecretAppID":"s"})",
         "\"RestHost\" must be a text"},
        {R"({"LocalisationDictionaryResourcesPath":"L/","DefaultLocalisationLanguageCulture":"en-GB",
             "RestHost":"h","ApiKey":"a","SecretAppID":"s","SaveFileVersion":"x"})",
         "SaveFileVersion"},
        {R"({"LocalisationDictionaryResourcesPath":"L/","DefaultLocalisationLanguageCulture":"en-GB",
             "RestHost":"h","ApiKey":"a","SecretAppID":"s","SaveFileVersion":1e400})",
         "number overflow"},
        {R"({"LocalisationDictionaryResourcesPath":"L/","DefaultLocalisationLanguageCulture":"en-GB",
             "RestHost":"h","ApiKey":"a","SecretAppID":"s","SaveFileVersion":4294967297})",
         "\"SaveFileVersion\" must be a whole number that fits 32 bits"},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(AppSettings::Parse(c.json, "my.json", err)) << c.json;
        // The source name passed to the parser must appear in each error next to the cause.
        EXPECT_NE(err.find("my.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
    std::string err;
    EXPECT_FALSE(AppSettings::LoadFromFile("/nonexistent/AppSettings.json", err));
    EXPECT_NE(err.find("/nonexistent/AppSettings.json"), std::string::npos);
}

TEST(AppSettingsTest, EnvironmentOverridesTheFile) {
    std::string error;
    auto s = AppSettings::Parse(
        R"({"LocalisationDictionaryResourcesPath":"L/","DefaultLocalisationLanguageCulture":"en-GB",
        "RestHost":"http://file","ApiKey":"file-id","SecretAppID":"file-secret"})",
        "x", error);
    ASSERT_TRUE(s);
    // These variables belong to the whole process, so they are removed straight after use to keep
    // later tests from seeing them. ApiKey gets no variable here and must keep the file's value.
    setenv("ZENTREL_REST_HOST", "http://env", 1);
    setenv("ZENTREL_SECRET_APP_ID", "env-secret", 1);
    s->ApplyEnvironment();
    unsetenv("ZENTREL_REST_HOST");
    unsetenv("ZENTREL_SECRET_APP_ID");
    EXPECT_EQ(s->RestHost, "http://env");
    EXPECT_EQ(s->ApiKey, "file-id");
    EXPECT_EQ(s->SecretAppID, "env-secret");
}

} // namespace
