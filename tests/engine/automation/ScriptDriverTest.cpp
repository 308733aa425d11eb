/*
 * Runs small scripts through ScriptDriver against real widgets and checks the exit code and the
 * failure report. The fixture registers two scenes and loads the form; Run parses a script,
 * attaches a driver to the engine and turns the engine until the driver has finished. Scene and
 * engine clock carry over from one Run to the next within a test, so later scripts see what
 * earlier ones changed. The parser is also tested alone, without an engine.
 */
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Display.h"
#include "engine/ui/UiBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace Engine;

namespace {

// The `engine` member is built before the constructor body runs, so scenes can be registered and
// loaded there. Tests that need the other scene load it themselves.
class ScriptDriverTest : public ::testing::Test {
protected:
    ScriptDriverTest() {
        // The off-screen message expected further down quotes this size, 1080 x 1920, so the two
        // have to change together.
        Screen::Current().width = 1080;
        Screen::Current().height = 1920;
        engine.scenes().Register("Form", [this](Scene&) {
            auto* canvas = UiBuilder::MakeCanvas("Canvas");
            auto* form = UiBuilder::Panel(&canvas->gameObject(), "Form");
            auto* name = UiBuilder::MakeInput(form, "Name", "name", {600, 120}, {0.5f, 0.7f});
            auto* status = UiBuilder::Label(form, "Status", "idle", 40);
            auto* send = UiBuilder::MakeButton(form, "Send", "Send", {400, 120}, {0.5f, 0.3f});
            auto* later = UiBuilder::Label(form, "Later", "ready", 40);
            later->gameObject().SetActive(false);
            // The click handler runs long after this builder has returned, so it captures these
            // references by value rather than the local pointers.
            Ref<Text> statusRef = status;
            Ref<TextInput> nameRef = name;
            Ref<Button> sendRef = send;
            Ref<GameObject> laterRef = &later->gameObject();
            UiBuilder::OnClick(send, [=] {
                statusRef->SetText("sent " + nameRef->text());
                sendRef->interactable = false;
                Log::Info("Form sent by {0}", nameRef->text());
                // "Later" appears one second after the click. Scripts use this delay to test
                // waiting: a limit of 3 seconds is enough for it.
                sendRef->Invoke(
                    [laterRef] {
                        if (laterRef) laterRef->SetActive(true);
                    },
                    1.0f);
            });
        });
        engine.scenes().Register("Stage", [](Scene&) {
            auto* cam = GameObject::Create("Camera");
            cam->transform().localPosition = {0, 0, -10};
            // Camera and board are turned by different angles, so the button does not face the
            // camera squarely and a click has to go through the camera's projection to land on it.
            cam->transform().localRotation = Quaternion::AngleAxis(10, Vector3::Up());
            cam->AddComponent<Camera>();
            auto* board = GameObject::Create("Board");
            board->transform().localPosition = {1.5f, 0.5f, 2};
            board->transform().localRotation = Quaternion::AngleAxis(-25, Vector3::Up());
            // Brings canvas units down to world size: the 300 x 200 board becomes 3 x 2 units and
            // its 200 x 80 button 2 x 0.8.
            board->transform().localScale = {0.01f, 0.01f, 0.01f};
            UiBuilder::RectOf(board)->sizeDelta = {300, 200};
            board->AddComponent<Canvas>(Canvas::RenderMode::WorldSpace);
            auto* play = UiBuilder::MakeButton(board, "Play", "Play", {200, 80}, {0.5f, 0.5f});
            UiBuilder::OnClick(play, [] { Log::Info("Play pressed"); });
        });
        engine.LoadScene("Form");
    }

    // Returns the driver's exit code, or -1 if the script does not parse or the driver has not
    // finished when RunUntil returns. `report` is left untouched when parsing fails; otherwise it
    // receives what the driver wrote, which is empty after a script that passed.
    int Run(const std::string& script, std::string* report = nullptr) {
        auto steps = ScriptDriver::Parse(script);
        EXPECT_TRUE(steps) << steps.error();
        if (!steps) return -1;
        ScriptDriver driver(std::move(steps).value());
        std::ostringstream out;
        driver.Attach(engine, out);
        engine.RunUntil([&] { return driver.IsFinished(); }, 2000);
        if (report) *report = out.str();
        return driver.IsFinished() ? driver.exitCode() : -1;
    }

    Engine::Engine engine;
};

// A button on a turned board in the world, seen by a turned camera: the click lands where the
// camera shows it. Without the camera, the step says why it cannot click.
TEST_F(ScriptDriverTest, ClicksAWorldSpaceButtonThroughItsCamera) {
    engine.LoadScene("Stage");
    EXPECT_EQ(Run("click Board/Play\nwait-log \"^Play pressed\" 1\n"), 0);
    // The board and its button stay in the scene, so the second click finds its path and fails
    // only for want of a camera.
    for (auto* cam : Camera::AllCameras())
        cam->SetEnabled(false);
    std::string report;
    EXPECT_EQ(Run("click Board/Play\n", &report), 1);
    EXPECT_NE(report.find("no camera shows the world-space canvas of 'Board/Play'"), std::string::npos)
        << report;
}

TEST_F(ScriptDriverTest, ClicksTypesAndWaitsThroughTheRealWidgets) {
    std::string report;
    // The path "Nowhere" does not exist, and wait-hidden takes that as hidden. The step after
    // `quit` would fail if it ran, since the status reads "sent Ada Lovelace"; exit code 0
    // therefore shows that `quit` ends the script.
    int code = Run(R"(# a whole form
type Canvas/Form/Name "Ada Lovelace"
expect-text Canvas/Form/Name "Ada Lovelace"
expect-interactable Canvas/Form/Send true
click Canvas/Form/Send
wait-log "^Form sent by Ada"
expect-text Canvas/Form/Status "sent Ada Lovelace"
expect-interactable Canvas/Form/Send false
wait-visible Canvas/Form/Later 3
sleep 0.5
wait-hidden Canvas/Form/Nowhere 1
quit
expect-text Canvas/Form/Status "never checked"
)",
                   &report);
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(report.empty());
    // One second until "Later" shows plus the sleep of 0.5 make at least 1.5.
    EXPECT_GE(Time::unscaledTime(), 1.5); // the waits ran on the engine clock
}

// Each case is a single failing step, and none of them presses Send. The form therefore stays as
// it was built, and all cases can share one scene: "Later" remains inactive and the status "idle".
TEST_F(ScriptDriverTest, FailedStepReportsReasonAndTreeAndExitsOne) {
    struct Case {
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"click Canvas/Form/Missing", "no object at this path"},
        {"expect-text Canvas/Form/Status busy", "text is \"idle\""},
        {"click Canvas/Form/Later", "not visible"},
        {"type Canvas/Form/Status hello", "not a text input"},
        {"wait-visible Canvas/Form/Later 0.2", "not visible after"},
        {"wait-log \"never logged\" 0.2", "no log line matched"},
        {"screenshot /tmp/x.png", "no display"},
    };
    for (const Case& c : cases) {
        std::string report;
        EXPECT_EQ(Run(c.script, &report), 1) << c.script;
        // What was to be typed is never repeated: it may be a password.
        const std::string shown =
            std::string(c.script).rfind("type ", 0) == 0 ? "type Canvas/Form/Status ***" : c.script;
        EXPECT_NE(report.find("line 1: " + shown), std::string::npos) << report;
        EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    }
    std::string report;
    Run("click Canvas/Form/Missing", &report);
    // "Missing" does not exist, so the tree is listed from Canvas/Form, the part of the path that
    // does. Inactive objects are listed too, which shows that "Later" is there but switched off.
    EXPECT_NE(report.find("objects below 'Canvas/Form'"), std::string::npos) << report;
    EXPECT_NE(report.find("Send  [Button]"), std::string::npos) << report;
    EXPECT_NE(report.find("Later  [Text \"ready\", inactive]"), std::string::npos) << report;
}

TEST_F(ScriptDriverTest, FailureReportsNeverShowAPassword) {
    auto* form = FindObjectOfType<Canvas>()->gameObject().FindChild("Form");
    UiBuilder::MakeInput(form, "Secret", "password", {600, 120}, {0.5f, 0.9f}, {},
                         TextInput::ContentType::Password);
    auto* hidden = UiBuilder::MakeInput(form, "Hidden", "password", {600, 120}, {0.5f, 0.5f}, {},
                                        TextInput::ContentType::Password);
    // The stored, typed and guessed texts all begin with "s3cret", so one search of the report
    // catches a leak of any of them.
    hidden->SetText("s3cret-Stored");
    hidden->gameObject().SetActive(false);
    std::string report;
    // The typed text could leak through the repeated step and the stored one through the object
    // tree; this failure covers both.
    EXPECT_EQ(Run("type Canvas/Form/Hidden s3cret-Typed", &report), 1); // not visible
    EXPECT_EQ(report.find("s3cret"), std::string::npos) << report;
    hidden->gameObject().SetActive(true);
    // The field is active now, so the comparison itself fails. For an ordinary widget the report
    // quotes the actual text, as in `text is "idle"`; for a password it says only that the texts
    // differ.
    EXPECT_EQ(Run("expect-text Canvas/Form/Hidden s3cret-Guess", &report), 1);
    EXPECT_NE(report.find("the hidden text differs"), std::string::npos) << report;
    EXPECT_EQ(report.find("s3cret"), std::string::npos) << report;
}

// A cover over the widget (a fader's, a pop-up) is waited out as a finger would: the press lands
// once it has gone. One that stays fails the step, naming it, and nothing under it is pressed.
TEST_F(ScriptDriverTest, PressesWaitForACoverToGoAndFailWhenItStays) {
    // The panel is a child of the canvas beside Form, hence the name Canvas/Cover in the report.
    // It is half transparent and still blocks the press.
    auto* cover = UiBuilder::Panel(&FindObjectOfType<Canvas>()->gameObject(), "Cover");
    UiBuilder::Fill(cover, Color{0, 0, 0, 0.5f});
    std::string report;
    const double start = Time::unscaledTime();
    EXPECT_EQ(Run("click Canvas/Form/Send", &report), 1);
    EXPECT_NE(
        report.find("line 1: click Canvas/Form/Send\n  reason: still covered by 'Canvas/Cover' after 10 s"),
        std::string::npos)
        << report;
    // Time has already passed in this engine, so the wait is measured from `start`. It runs on the
    // engine clock, not on real time.
    EXPECT_GE(Time::unscaledTime() - start, 10.0);

    Ref<GameObject> coverRef = cover;
    int frames = 0;
    // Takes the cover away on the 20th call, while the script below is already waiting. The
    // equality makes this happen once.
    const int pump = engine.AddPump([&] {
        if (++frames == 20 && coverRef) coverRef->SetActive(false);
    });
    // The first step shows that the failed click pressed nothing: the status still reads "idle".
    // Typing and clicking then have to wait for the cover to go.
    EXPECT_EQ(Run("expect-text Canvas/Form/Status idle\ntype Canvas/Form/Name Ada\nclick Canvas/Form/Send\n"
                  "expect-text Canvas/Form/Status \"sent Ada\"",
                  &report),
              0)
        << report;
    EXPECT_GE(frames, 20);
    // The pump refers to locals of this test, while the engine belongs to the fixture and outlives
    // them.
    engine.RemovePump(pump);
}

// A script passes only where a finger could: a widget off the screen or scrolled out of its
// view must be refused, and scrolling brings it back within reach.
TEST_F(ScriptDriverTest, ClicksOnlyWhatAFingerCanReachAndScrollsToReachTheRest) {
    auto* form = FindObjectOfType<Canvas>()->gameObject().FindChild("Form");
    // Anchored to the bottom edge and moved down by 300; at a height of 120 the whole button lies
    // below the screen.
    UiBuilder::MakeButton(form, "Offscreen", "Gone", {400, 120}, {0.5f, 0}, {0, -300});
    auto* box = UiBuilder::Box(form, "ListBox", {600, 400}, {0.5f, 0.5f}, {0, -300});
    // Ten buttons 120 high need at least 1200 units in a box of 400, so 800 or more are out of
    // view. Two scrolls of 500 make 1000 and reach the end, where Item9 is.
    auto* list = UiBuilder::MakeScrollView(box, "List", 0);
    int pressed = -1;
    for (int i = 0; i < 10; ++i) {
        auto* item = UiBuilder::MakeButton(&list->content->gameObject(), "Item" + std::to_string(i),
                                           "Item " + std::to_string(i), {600, 120});
        // `i` is captured by value, so each button reports its own number; `pressed` stays -1
        // until one is really pressed.
        UiBuilder::OnClick(item, [&pressed, i] { pressed = i; });
    }
    const std::string item9 = "Canvas/Form/ListBox/List/Viewport/Content/Item9";
    struct Case {
        std::string script, reason;
    };
    // The 1400 drag is refused because it would leave the screen, which is why longer distances
    // below are split into two steps.
    const Case refused[] = {
        {"click Canvas/Form/Offscreen", "is off the screen (1080 x 1920): no finger can reach it"},
        {"click " + item9, "clipped away by 'Canvas/Form/ListBox/List/Viewport'"},
        {"scroll Canvas/Form/Status 0 300", "nothing here scrolls"},
        {"scroll Canvas/Form/ListBox/List 0 1400", "off the screen: scroll in shorter steps"},
        {"clear Canvas/Form/Status", "not a text input"},
    };
    for (const Case& c : refused) {
        std::string report;
        EXPECT_EQ(Run(c.script, &report), 1) << c.script;
        EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    }
    EXPECT_EQ(pressed, -1);

    std::string report;
    EXPECT_EQ(
        Run("scroll Canvas/Form/ListBox/List 0 500\nscroll Canvas/Form/ListBox/List 0 500\nclick " + item9,
            &report),
        0)
        << report;
    EXPECT_EQ(pressed, 9);
    EXPECT_NEAR(list->verticalNormalizedPosition(), 0, 1e-3); // dragged up: at the bottom of the list
    // Two drags of 600 the other way make 1200, enough to return from the bottom to the top, where
    // Item0 is in view again.
    EXPECT_EQ(Run("scroll Canvas/Form/ListBox/List 0 -600\nscroll Canvas/Form/ListBox/List 0 -600\nclick "
                  "Canvas/Form/ListBox/List/Viewport/Content/Item0",
                  &report),
              0)
        << report;
    EXPECT_EQ(pressed, 0);
}

// A retry types into a field that already holds the last attempt: `clear` empties it first.
TEST_F(ScriptDriverTest, ClearEmptiesAFieldSoTypingDoesNotAppend) {
    std::string report;
    // Without `clear` the field would end as "Ελένη 1Ada". The Greek letters take more than one
    // byte each, so emptying the field must remove whole characters.
    EXPECT_EQ(Run("type Canvas/Form/Name \"Ελένη 1\"\nclear Canvas/Form/Name\ntype Canvas/Form/Name Ada\n"
                  "expect-text Canvas/Form/Name Ada",
                  &report),
              0)
        << report;
}

TEST(ScriptParse, RejectsMalformedScriptsWithTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump A", "line 1: unknown step 'jump'"},
        {"\nclick", "line 2: 'click' takes 1 argument(s)"},
        {"type A \"open", "line 1: unclosed quote"},
        {"sleep soon", "line 1: 'soon' is not a number of seconds"},
        {"wait-visible A -1", "line 1: '-1' is not a number of seconds"},
        {"sleep inf", "line 1: 'inf' is not a number of seconds"},
        {"wait-visible A infinity", "line 1: 'infinity' is not a number of seconds"},
        {"wait-log x NaN", "line 1: 'NaN' is not a number of seconds"},
        {"wait-hidden A 1e39", "line 1: '1e39' is not a number of seconds"},
        {"scroll A 0 inf", "line 1: scroll wants a distance in x and in y, in canvas units"},
        {"expect-interactable A maybe", "line 1: expect-interactable wants true or false"},
        {"wait-log \"(\"", "line 1: bad regular expression '('"},
        {"scroll A 0 far", "line 1: scroll wants a distance in x and in y, in canvas units"},
    };
    for (auto [script, message] : cases) {
        const auto refused = ScriptDriver::Parse(script);
        EXPECT_FALSE(refused) << script;
        EXPECT_EQ(refused.error(), message);
    }
    auto ok = ScriptDriver::Parse("  # comment\n\ntype \"A B/C\" \"say \\\"hi\\\"\"\r\n");
    ASSERT_TRUE(ok) << ok.error();
    ASSERT_EQ(ok->size(), 1u);
    EXPECT_EQ((*ok)[0].line, 3);
    EXPECT_EQ((*ok)[0].args, (std::vector<std::string>{"A B/C", "say \"hi\""}));
}

TEST_F(ScriptDriverTest, ScreenshotStepWritesThePictureJustDrawn) {
    // The other tests have no display, and there a screenshot step fails with "no display".
    auto opened = Display::Open(engine, {"test", 270, 480, true});
    ASSERT_TRUE(opened) << opened.error();
    auto display = std::move(opened).value();
    auto path = (std::filesystem::temp_directory_path() / "zentrel-script-shot.png").string();
    // A picture left by an earlier run would satisfy the size check even if this step wrote
    // nothing.
    std::filesystem::remove(path);
    std::string report;
    EXPECT_EQ(Run("screenshot \"" + path + "\"", &report), 0) << report;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::filesystem::remove(path);
}

} // namespace
