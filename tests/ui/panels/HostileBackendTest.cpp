// The sign-in road against a backend that answers as a careless or hostile one may (an error
// text of thousands of words, media URLs written by a person, field errors about the password,
// no answer at all). The app runs with its real widgets on an offscreen display, and a script acts as a
// finger.
#include "HostileBackend.h"
#include "DemoApp.h"
#include "DeviceFolders.h"
#include "PumpUntil.h"
#include "core/AppEngine.h"
#include "core/CallProgressSource.h"
#include "data/SavedData.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/UrlEncoding.h"
#include "engine/render/Utf8.h"
#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Display.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "scenes/MainScene.h"
#include "ui/panels/MainMenu.h"
#include "ui/widgets/AppWidgets.h"
#include "ui/widgets/PopUpMessageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Engine::PreferenceStore;
using Engine::ScriptDriver;
using Zentrel::Framework::Data::SavedData;
using ZentrelTest::PumpUntil;

namespace {

// One password serves the whole suite, so the log search in the field error test looks for exactly
// the text that was sent.
constexpr const char* kPassword = "Hostile-pass-2026";

// Members are destroyed in reverse order of declaration: the log listener goes before the string
// it appends to, the display before the engine it was opened on, and the backend last of these.
// Keep that order when adding a member.
class HostileBackendTest : public ::testing::Test {
protected:
    // Only the folders and the log listener are made ready here. The engine waits for StartApp,
    // because the culture differs by test and some tests start the app twice.
    void SetUp() override {
        dir = ZentrelTest::FreshDeviceFolders("zentrel-hostile");
        Engine::Log::SetConsole(false);
        // Lines are joined into one string, so a test can search everything logged since SetUp
        // with a single find. Nothing clears it when the app restarts within a test.
        logListener =
            Engine::Log::Listen([this](Engine::LogLevel, const std::string& line) { log += line + "\n"; });
    }

    // The listener is released first, so nothing logged during shutdown is added to the string.
    // The folder goes last, once the engine that keeps its files there is gone.
    void TearDown() override {
        logListener.Reset();
        Engine::Log::SetConsole(true);
        display.reset();
        engine.reset();
        fs::remove_all(dir);
    }

    // Any engine from an earlier round must already be reset, display first, because the first
    // assignment here destroys the engine the old display was opened on.
    void StartApp(const std::string& culture) {
        engine = ZentrelTest::EngineOnDevice(dir);
        // The locale is stored once the engine exists and before the first scene loads, so the
        // choice is in place when the scenes run.
        PreferenceStore::SetString("locale", culture);
        auto opened = Engine::Display::Open(*engine, {"hostile", 540, 960, true});
        ASSERT_TRUE(opened) << opened.error();
        display = std::move(opened).value();
        // Registration has to come before the first LoadScene, which asks for its scene by name.
        ZentrelTest::RegisterDemoApp(*engine, backend.host());
        engine->LoadScene("Startup");
        engine->LoadScene(Zentrel::Scenes::MainScene::Name);
        engine->Step();
    }

    // Runs script steps as a finger would make them; the report of a failed step, or "".
    std::string Script(const std::string& text) {
        // A script that cannot be parsed comes back as text, so the caller's comparison with an
        // empty string fails and prints the reason.
        auto steps = ScriptDriver::Parse(text);
        if (!steps) return "script: " + steps.error();
        ScriptDriver driver(std::move(steps).value());
        std::ostringstream report;
        driver.Attach(*engine, report);
        // The run ends when the driver finishes or the limit is reached; the check that follows
        // tells the two apart.
        engine->RunUntil([&] { return driver.IsFinished(); }, 60 * 60);
        if (!driver.IsFinished()) return "script did not finish";
        // The added newline keeps a failed script from looking like success: even with an empty
        // report the result differs from "".
        return driver.exitCode() == 0 ? std::string() : report.str() + "\n";
    }

    // Layout runs first, so the rectangle reflects texts and sizes changed since the last frame. A
    // missing object or one without a RectTransform yields a default Rect, which leaves the
    // failure to the caller's comparisons.
    Engine::Rect CanvasRectOf(const std::string& path) {
        Engine::Canvas::LayoutAll();
        auto* object = ScriptDriver::Find(path);
        auto* rect = object ? object->GetComponent<Engine::RectTransform>() : nullptr;
        return rect ? rect->canvasRect() : Engine::Rect{};
    }

    // The pictures go to a folder under the working directory, not under the device folder, so
    // they survive TearDown. The step before saving brings the frame up to date with the latest
    // changes. A failed save is reported without ending the test.
    void Screenshot(const std::string& name) {
        fs::create_directories("screenshots");
        std::string error;
        engine->Step();
        const auto written = display->SaveScreenshot("screenshots/" + name);
        EXPECT_TRUE(written) << written.error();
    }

    fs::path dir;
    ZentrelTest::HostileBackend backend;
    std::unique_ptr<Engine::Engine> engine;
    std::unique_ptr<Engine::Display> display;
    std::string log;
    Engine::Subscription logListener;
};

// These paths spell out object names from the canvas downwards. Renaming a widget in the pop-up
// means changing them here and in the script texts that repeat them.
const char* kBox = "PopUpCanvas/PopUp/Box";
const char* kClose = "PopUpCanvas/PopUp/Box/Buttons/CloseButton";
const char* kMessage = "PopUpCanvas/PopUp/Box/MessageScroll";

// Each culture gets an app of its own, from sign-in to closed pop-up, because the length of the
// text and of the button labels depends on the language.
TEST_F(HostileBackendTest, AWholePageOfErrorScrollsInABoxThatKeepsItsCloseButtonOnScreen) {
    for (const std::string culture : {"en-GB", "el-GR"}) {
        SCOPED_TRACE(culture);
        // The backend changes language together with the app, before anything is sent, so the
        // error text belongs to the culture under test.
        backend.SetGreek(culture == "el-GR");
        StartApp(culture);
        // The user name decides how the backend behaves: with the same password, "wordy" ends in a
        // pop-up here while "ann" reaches the menu in the next test.
        ASSERT_EQ(Script("type Canvas/LoginPanel/UsernameField wordy\n"
                         "type Canvas/LoginPanel/PasswordField " +
                         std::string(kPassword) +
                         "\n"
                         "click Canvas/LoginPanel/LoginButton\n"
                         "wait-visible PopUpCanvas/PopUp/Box/Buttons/CloseButton 10\n"),
                  "");
        // The limits come from the canvas size and not from the 540 by 960 window, since the
        // rectangles compared with them are in canvas units too.
        const Engine::Vector2 screen = Engine::FindObjectOfType<Engine::Canvas>()->size();
        const Engine::Rect box = CanvasRectOf(kBox), close = CanvasRectOf(kClose),
                           message = CanvasRectOf(kMessage);
        // The box stays inside the screen with a margin, the Close button wholly inside the box.
        EXPECT_GE(box.y, 40);
        EXPECT_LE(box.y + box.height, screen.y - 40);
        // Both edges of the button are compared with the box, so a button pushed out at either end
        // by the long text is caught.
        EXPECT_GE(close.y, box.y);
        EXPECT_LE(close.y + close.height, box.y + box.height);
        EXPECT_GT(message.height, 600); // most of the screen goes to the text
        auto* messageObject = ScriptDriver::Find(kMessage);
        ASSERT_NE(messageObject, nullptr);
        auto* scroll = messageObject->GetComponent<Engine::ScrollRect>();
        ASSERT_NE(scroll, nullptr);
        // With a view just over 600 units high, the content has to exceed 1800 units.
        EXPECT_GT(scroll->content->size().y, message.height * 3); // the text is far longer than the box
        EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1); // read from the top
        Screenshot("long-popup-" + culture + ".png");

        // Read on by dragging, then close with the button on screen: the form is free again.
        ASSERT_EQ(Script(std::string("scroll ") + kMessage + " 0 500\nscroll " + kMessage + " 0 500\n"), "");
        // The position is 1 at the top and falls towards 0 at the bottom, so any value below 1
        // shows that the drags moved the text.
        EXPECT_LT(scroll->verticalNormalizedPosition(), 1);
        Screenshot("long-popup-scrolled-" + culture + ".png");
        // The form is examined only after the pop-up is hidden. The password field must be empty
        // by then, so a new attempt starts with typing it again.
        ASSERT_EQ(Script(std::string("click ") + kClose +
                         "\nwait-hidden PopUpCanvas/PopUp 5\n"
                         "expect-interactable Canvas/LoginPanel/LoginButton true\n"
                         "expect-text Canvas/LoginPanel/PasswordField \"\"\n"),
                  "");
        // The display has to go before the engine, and both before the next round: StartApp would
        // otherwise replace the engine while the old display is still open on it.
        display.reset();
        engine.reset();
    }
}

TEST_F(HostileBackendTest, PictureUrlsWrittenByAPersonAreFetched) {
    StartApp("en-GB");
    ASSERT_EQ(Script("type Canvas/LoginPanel/UsernameField ann\n"
                     "type Canvas/LoginPanel/PasswordField " +
                     std::string(kPassword) +
                     "\n"
                     "click Canvas/LoginPanel/LoginButton\n"
                     "wait-visible Canvas/MainMenuPanel/ScanButton 10\n"),
              "");
    // An entry may exist before its picture does, so the wait asks both that the key is found and
    // that its value is set.
    ASSERT_TRUE(
        PumpUntil([] { return SavedData::ShopImages().find("7") && *SavedData::ShopImages().find("7"); }, 5))
        << log;
    ASSERT_TRUE(SavedData::CheckProductImages()) << log;
    // The log line shows the address as it was requested: the space between the two words of the
    // file name has become %20.
    EXPECT_NE(log.find("Making call to: " + backend.host() + "/covers/summer%20box.jpg"), std::string::npos)
        << log;
}

TEST_F(HostileBackendTest, FieldErrorsAboutThePasswordReachTheLogButThePasswordDoesNot) {
    StartApp("en-GB");
    bool failed = false;
    // The call goes straight to RestManager without the form. The success callback does nothing,
    // so an accepted registration would leave the flag unset and the wait below would time out.
    Vextan::Rest::RestManager::RegisterAccount(
        "ann", kPassword, "ann@example.org", "Ann", [] {},
        [&](const Vextan::Rest::RestUtil::RestCallError&) { failed = true; });
    ASSERT_TRUE(PumpUntil([&] { return failed; }, 5));
    // This check comes first to show that the error details are logged at all; without it, the
    // absence of the password below could simply mean that nothing was written.
    EXPECT_NE(log.find(ZentrelTest::HostileBackend::FieldError), std::string::npos) << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
    // The escaped spelling is searched as well, in case a logged request carries the password in
    // that form.
    EXPECT_EQ(log.find(Engine::UrlEncoding::Escape(kPassword)), std::string::npos);
}

// While the backend thinks, the overlay dims the form and turns its spinner on a card of its
// own, with no figures until data flows.
TEST_F(HostileBackendTest, WaitingForTheAnswerShowsOnlyTheSpinnerOverADimmedForm) {
    for (const std::string culture : {"en-GB", "el-GR"}) {
        SCOPED_TRACE(culture);
        StartApp(culture);
        // The extra half second after the spinner appears gives the figures time to show up
        // wrongly before the next check looks for them.
        ASSERT_EQ(Script("type Canvas/LoginPanel/UsernameField slow\n"
                         "type Canvas/LoginPanel/PasswordField " +
                         std::string(kPassword) +
                         "\n"
                         "click Canvas/LoginPanel/LoginButton\n"
                         "wait-visible LoadingCanvas/LoadingOverlay/Block/Spinner 5\n"
                         "sleep 0.5\n"),
                  "");
        EXPECT_FALSE(Engine::ScriptDriver::IsVisible(
            ScriptDriver::Find("LoadingCanvas/LoadingOverlay/Block/Progress")));
        // The card covers the sign-in button's label: nothing of it runs through the spinner.
        const Engine::Rect block = CanvasRectOf("LoadingCanvas/LoadingOverlay/Block");
        const Engine::Rect button = CanvasRectOf("Canvas/LoginPanel/LoginButton");
        // The middle of the button stands for its label.
        const Engine::Vector2 label{button.x + button.width / 2, button.y + button.height / 2};
        // The covering check applies only when the card lies over that point; elsewhere the label
        // and the spinner cannot meet.
        if (block.Contains(label)) {
            // The topmost object at the point must be the card itself. ObjectUnder works in screen
            // coordinates, hence the conversion from canvas units.
            EXPECT_EQ(Engine::EventSystem::ObjectUnder(
                          Engine::FindObjectOfType<Engine::Canvas>()->CanvasToScreen(label)),
                      ScriptDriver::Find("LoadingCanvas/LoadingOverlay/Block"));
        }
        Screenshot("loading-" + culture + ".png");
        // Once data flows the figures join the spinner on the card.
        struct Flowing : Zentrel::Framework::CallProgressSource {
            // A fixed snapshot replaces a real download, so the figures are the same on each run.
            std::optional<Zentrel::Framework::CallProgress> CurrentCall() const override {
                return Zentrel::Framework::CallProgress{"u", 1, 0.4f, 300, 1300 * 1024, 3200 * 1024};
            }
        } flowing;
        const auto* queue = Zentrel::Framework::CallProgressSource::Get();
        Zentrel::Framework::CallProgressSource::Set(&flowing);
        engine->Step();
        EXPECT_TRUE(
            ScriptDriver::IsVisible(ScriptDriver::Find("LoadingCanvas/LoadingOverlay/Block/Progress")));
        Screenshot("loading-flowing-" + culture + ".png");
        Zentrel::Framework::CallProgressSource::Set(queue);
        display.reset();
        engine.reset();
    }
}

// A title longer in Greek than in English keeps inside its box, in both languages.
TEST_F(HostileBackendTest, RegistrationTitleStaysInsideItsBoxInBothLanguages) {
    for (const std::string culture : {"en-GB", "el-GR"}) {
        SCOPED_TRACE(culture);
        StartApp(culture);
        // Waiting for the login panel to disappear makes sure the change of panels is over before
        // the title is measured.
        ASSERT_EQ(Script("click Canvas/LoginPanel/RegisterButton\n"
                         "wait-visible Canvas/RegisterPanel/RegistrationForm/Title/Text 5\n"
                         "wait-hidden Canvas/LoginPanel 5\n"),
                  "");
        Engine::Canvas::LayoutAll();
        auto* text = ScriptDriver::Find("Canvas/RegisterPanel/RegistrationForm/Title/Text")
                         ->GetComponent<Engine::Text>();
        ASSERT_NE(text, nullptr);
        // The fit means something only for the translated title, so the shown text is compared
        // with the translation first.
        EXPECT_EQ(text->text(), Vextan::Localisation::LocalisationManager::T("REGISTER"));
        const Engine::Rect box = text->rectTransform().rect();
        const auto& layout = text->LayoutIn(box, 0);
        ASSERT_FALSE(layout.glyphs.empty());
        // The laid-out block, line tops to the last line's bottom, lies inside the box.
        EXPECT_LE(layout.width, box.width + 0.5f);
        // Here y grows upwards: the block starts at the first line's top and reaches down by its
        // height. In a box from -20 to 20, a block 30 high starting at 15 ends at -15 and fits.
        // The half unit allows for rounding.
        EXPECT_LE(layout.lineTop.front(), box.y + box.height + 0.5f);
        EXPECT_GE(layout.lineTop.front() - layout.height, box.y - 0.5f);
        const auto shown = Engine::Utf8::Decode(text->text());
        // Spaces produce no glyph, so they are taken off the count: 11 characters with one space
        // must give 10 glyphs. The text is decoded first because a Greek letter takes two bytes in
        // UTF-8.
        EXPECT_EQ(layout.glyphs.size(),
                  shown.size() - static_cast<std::size_t>(
                                     std::count(shown.begin(), shown.end(), U' '))); // nothing dropped
        Screenshot("register-title-" + culture + ".png");
        display.reset();
        engine.reset();
    }
}

} // namespace
