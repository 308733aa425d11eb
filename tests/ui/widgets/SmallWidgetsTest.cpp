/*
 * Exercises the small interface widgets one by one on an engine that is stepped by hand, so time
 * passes only as each test says. Widgets are built through the application's own factories or put
 * on bare objects, then input, time or shared state is changed and the visible result read back.
 * Much of the behaviour happens during a step, which is why many checks come in pairs, before and
 * after one. The call progress source and the input state are shared beyond a single widget, so
 * tests set them before stepping.
 */
#include "core/CallProgressSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "ui/widgets/AppWidgets.h"
#include "ui/widgets/DebugManager.h"
#include "ui/widgets/DynamicGridFitter.h"
#include "ui/widgets/LoadingProgressView.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PupUpWindowManager.h"
#include "ui/widgets/TapEvents.h"
#include "ui/widgets/UIImageRelocateOnStart.h"
#include "ui/widgets/shrinkGrowAnim.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zentrel::Framework::UI;
using Engine::UiBuilder;

namespace {

class SmallWidgetsTest : public ::testing::Test {
protected:
    // Canvas positions are used directly as mouse positions further down, which relies on this
    // screen size giving one canvas unit per pixel.
    SmallWidgetsTest() {
        Engine::Screen::Current().width = 1080;
        Engine::Screen::Current().height = 1920;
    }
    // The source is registered as a plain pointer to an object local to a test body. Clearing it
    // here, before the engine member is destroyed, means that neither the teardown nor the next
    // test sees the old one.
    ~SmallWidgetsTest() override { Zentrel::Framework::CallProgressSource::Set(nullptr); }
    void Step(float dt = 1.0f / 60) { engine.Step(dt); }
    Engine::Engine engine;
};

TEST_F(SmallWidgetsTest, LoadingOverlayIsASwitchNotACounter) {
    AppWidgets::CreateLoadingCanvas();
    auto* manager = LoadingScreenManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->m_LoadingCanvas->IsActiveSelf());
    LoadingScreenManager::ShowLoading();
    LoadingScreenManager::ShowLoading();
    // Shown twice but hidden once below: a counter would still stand at one and keep the overlay
    // up, a switch goes off.
    EXPECT_TRUE(manager->m_LoadingActive);
    LoadingScreenManager::HideLoading();
    EXPECT_FALSE(manager->m_LoadingCanvas->IsActiveSelf());
    EXPECT_FALSE(manager->m_LoadingActive);
    // A second manager removes itself; the first stays registered.
    AppWidgets::CreateLoadingCanvas();
    Step();
    EXPECT_EQ(LoadingScreenManager::Instance(), manager);
}

// Hands the view whatever the test last put in `call`; an empty optional means that no call is in
// flight. The view reads it during a step, so a change shows only after the next one.
struct FakeProgress : Zentrel::Framework::CallProgressSource {
    std::optional<Zentrel::Framework::CallProgress> call;
    std::optional<Zentrel::Framework::CallProgress> CurrentCall() const override { return call; }
};

TEST_F(SmallWidgetsTest, OverlayShowsCallProgressOnlyWhileACallIsInFlight) {
    AppWidgets::CreateLoadingCanvas();
    LoadingScreenManager::ShowLoading();
    auto* view = Engine::FindObjectOfType<LoadingProgressView>();
    ASSERT_NE(view, nullptr);
    Step();
    EXPECT_FALSE(view->progressGroup->IsActiveSelf()); // no source at all
    FakeProgress progress;
    Zentrel::Framework::CallProgressSource::Set(&progress);
    Step();
    EXPECT_FALSE(view->progressGroup->IsActiveSelf()); // a source, no call
    progress.call =
        Zentrel::Framework::CallProgress{"http://127.0.0.1/x", 1, 0.25f, 10, 512 * 1024, 2 * 1024 * 1024};
    Step();
    EXPECT_TRUE(view->progressGroup->IsActiveSelf());
    // 512 KB of 2 MB is a quarter, the same share as the 0.25 given in the call.
    EXPECT_NEAR(view->progressBar->fillAmount, 0.25f, 1e-4);
    EXPECT_EQ(view->progressText->text(), "↓ 512.0 KB / 2.0 MB");
    // The second value is the share sent. While it is below 1 the view reports the upload as a
    // percentage; once it is 1 the view turns to the bytes received.
    progress.call = Zentrel::Framework::CallProgress{"u", 0.45f, 0, 4500, 0, 0};
    Step();
    EXPECT_EQ(view->progressText->text(), "↑ 45 %");
    // Sent, and the answer has not begun: only the spinner turns, no "0 %" that reads as stalled.
    progress.call = Zentrel::Framework::CallProgress{"u", 1, 0, 300, 0, 0};
    Step();
    EXPECT_FALSE(view->progressGroup->IsActiveSelf());
    EXPECT_TRUE(view->spinner->IsActiveInHierarchy());
    // Data flows without a known whole: the bytes, and no bar pretending to a fraction.
    progress.call = Zentrel::Framework::CallProgress{"u", 1, 0, 300, 12 * 1024, 0};
    Step();
    EXPECT_TRUE(view->progressGroup->IsActiveSelf());
    EXPECT_EQ(view->progressText->text(), "↓ 12.0 KB");
    // The track is hidden separately from its group, so the byte count stays visible without a
    // bar.
    EXPECT_FALSE(view->progressTrack->IsActiveSelf());
    progress.call.reset();
    Step();
    EXPECT_FALSE(view->progressGroup->IsActiveSelf());
}

// Spinner, bar and figures sit inside one opaque card, clear of whatever form is behind.
TEST_F(SmallWidgetsTest, OverlayKeepsItsSpinnerAndFiguresInABlockOfTheirOwn) {
    AppWidgets::CreateLoadingCanvas();
    LoadingScreenManager::ShowLoading();
    FakeProgress progress;
    progress.call = Zentrel::Framework::CallProgress{"u", 1, 0.5f, 300, 1024, 2048};
    Zentrel::Framework::CallProgressSource::Set(&progress);
    Step();
    auto* view = Engine::FindObjectOfType<LoadingProgressView>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->progressGroup->IsActiveSelf());
    // The block is found from the spinner's parent, and the figures must have that same parent;
    // otherwise the card behind them would not be a shared one.
    Engine::GameObject* block = view->spinner->parent();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(view->progressGroup->parent(), block);
    auto* card = block->GetComponent<Engine::Image>();
    ASSERT_NE(card, nullptr);
    // Fully opaque, so that nothing of the form behind shows through between the spinner and the
    // figures.
    EXPECT_EQ(card->color.a, 1);
    // Rectangles are valid only after a layout pass, and the step above may have switched parts
    // on, so one is forced before measuring.
    Engine::Canvas::LayoutAll();
    const Engine::Rect b = UiBuilder::RectOf(block)->canvasRect();
    // Both parts must lie wholly within the card: the first two checks cover the left and lower
    // edges, the last two the right and upper ones.
    for (Engine::GameObject* part : {view->spinner.Get(), view->progressGroup.Get()}) {
        const Engine::Rect r = UiBuilder::RectOf(part)->canvasRect();
        EXPECT_GE(r.x, b.x);
        EXPECT_GE(r.y, b.y);
        EXPECT_LE(r.x + r.width, b.x + b.width);
        EXPECT_LE(r.y + r.height, b.y + b.height);
    }
    // Spinner above the figures, not overlapping them.
    EXPECT_GE(UiBuilder::RectOf(view->spinner.Get())->canvasRect().y,
              UiBuilder::RectOf(view->progressGroup.Get())->canvasRect().y +
                  UiBuilder::RectOf(view->progressGroup.Get())->canvasRect().height);
    // The screen behind is dimmed clearly.
    EXPECT_GE(view->gameObject().GetComponent<Engine::Image>()->color.a, 0.7f);
}

TEST_F(SmallWidgetsTest, TapsTellSingleFromDoubleByTheirSpacing) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* area = UiBuilder::Panel(&canvas->gameObject(), "Area");
    UiBuilder::Fill(area, Engine::Color::White());
    // An explicit layer, so that the mask at the end of the test can leave it out.
    area->layer = 3;
    auto* taps = area->AddComponent<TapEvents>();
    int singles = 0, doubles = 0;
    auto singleListener = taps->OnSingleTap.Listen([&] { ++singles; });
    auto doubleListener = taps->OnDoubleTap.Listen([&] { ++doubles; });
    std::vector<std::string> log;
    auto listener = Engine::Log::Listen([&](Engine::LogLevel, const std::string& t) { log.push_back(t); });

    // The press and the release fall in separate frames, since a tap needs both to be seen. The
    // point lies inside the area, which fills the canvas.
    auto tap = [&] {
        Engine::Input::Current().mousePosition = {500, 500, 0};
        Engine::Input::Current().Press(0);
        Step(0.05f);
        Engine::Input::Current().Release(0);
        Step(0.05f); // each tap takes 0.1 s of frames
    };
    tap();
    tap(); // 0.1 s after the first
    // A lone tap can be called single only once the time for a second has run out, so the counts
    // are read after half a second of idle frames.
    engine.RunFor(0.5, 0.05f);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(singles, 0);

    tap();
    Step(0.1f);
    Step(0.1f);
    tap(); // 0.3 s after the first
    engine.RunFor(0.5, 0.05f);
    // Taps 0.1 s apart made one double and no single; taps 0.3 s apart make two singles. The limit
    // between them lies somewhere in that range.
    EXPECT_EQ(singles, 2);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Signle Tap"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Double Tap"), 1);

    // The mask has one bit per layer. With only bit 5 set, the area on layer 3 is ignored and the
    // tap below leaves the count at two.
    taps->InteractingLayers = 1u << 5; // layer 3 no longer counts
    tap();
    engine.RunFor(0.5, 0.05f);
    EXPECT_EQ(singles, 2);
    listener.Reset();
}

TEST_F(SmallWidgetsTest, SwayStartsAtZeroAndPeaksAfterAQuarterPeriod) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* box = UiBuilder::Box(&canvas->gameObject(), "Box", {10, 10});
    // The odd starting place shows which axis the animation owns: x is overwritten at once, from 7
    // to 0, while y stays at 3.
    box->transform().localPosition = {7, 3, 1};
    box->AddComponent<shrinkGrowAnim>(2.0f);
    EXPECT_FLOAT_EQ(box->transform().localPosition.x, 0);
    // 1.57 s is about a quarter of 2 * pi, where a sine of the elapsed seconds reaches 1, so x
    // stands at the full amplitude of 2.
    engine.RunFor(1.57, 0.01f);
    EXPECT_NEAR(box->transform().localPosition.x, 2.0f, 0.01f);
    EXPECT_FLOAT_EQ(box->transform().localPosition.y, 3);
    // x is near 2 at this point, so reading 0 after the switch proves that the phase restarts
    // instead of carrying on.
    box->SetActive(false);
    box->SetActive(true); // enabling again starts from zero
    EXPECT_FLOAT_EQ(box->transform().localPosition.x, 0);
}

TEST_F(SmallWidgetsTest, GridFitterFillsTheWidthAtTheEndOfTheFrame) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* gridObject = UiBuilder::Box(&canvas->gameObject(), "Grid", {320, 600});
    // Inactive while it is put together, so that the fitter wakes with the padding and spacing
    // already in place.
    gridObject->SetActive(false);
    auto* grid = gridObject->AddComponent<Engine::GridLayoutGroup>();
    grid->padding.left = grid->padding.right = 10;
    grid->spacing = {5, 5};
    gridObject->AddComponent<DynamicGridFitter>(1.5f, 3);
    gridObject->SetActive(true);
    EXPECT_FLOAT_EQ(grid->cellSize.x, 100); // not before the end of the frame
    Step();
    // 320 less 20 of padding and two gaps of 5 leaves 290 for three columns, or 96.67 each. The
    // height is 1.5 times the width, 145.
    EXPECT_NEAR(grid->cellSize.x, 96.67f, 0.01f);
    EXPECT_NEAR(grid->cellSize.y, 145.0f, 0.01f);
}

TEST_F(SmallWidgetsTest, RelocateOnStartCentresAndMayHide) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* kept = UiBuilder::Box(&canvas->gameObject(), "Kept", {10, 10}, {0.5f, 0.5f}, {400, -300});
    kept->AddComponent<UIImageRelocateOnStart>(false);
    auto* hidden = UiBuilder::Box(&canvas->gameObject(), "Hidden", {10, 10}, {0.5f, 0.5f}, {400, -300});
    hidden->AddComponent<UIImageRelocateOnStart>(true);
    // No step has run: the move to the centre, and the hiding of the second box, happen as soon as
    // the component is added to an active object.
    EXPECT_EQ(UiBuilder::RectOf(kept)->anchoredPosition, (Engine::Vector2{0, 0}));
    EXPECT_TRUE(kept->IsActiveSelf());
    EXPECT_EQ(UiBuilder::RectOf(hidden)->anchoredPosition, (Engine::Vector2{0, 0}));
    EXPECT_FALSE(hidden->IsActiveSelf());
}

TEST_F(SmallWidgetsTest, DebugLogAppendsLinesAndJumpsToTheNewest) {
    AppWidgets::CreateDebugCanvas();
    auto* log = DebugManager::Instance();
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->visible());
    log->SetVisible(true);
    // Enough lines to overflow the visible part; with a shorter log there would be nothing to
    // scroll and the position checks would mean little.
    for (int i = 0; i < 60; ++i)
        DebugManager::Log("line " + std::to_string(i));
    Step();
    // Each message is appended behind a line break, the first one included, so the text starts
    // with an empty line.
    EXPECT_EQ(log->m_DebugText->text().substr(0, 8), "\nline 0\n");
    // 0 is the bottom end of the scroll range, where the newest line is. The offset checked next
    // confirms that the content really moved.
    EXPECT_FLOAT_EQ(log->m_ScrollRect->verticalNormalizedPosition(), 0);
    EXPECT_GT(log->m_ScrollRect->content->anchoredPosition.y, 0);
    // The new limit takes effect with the next message: of the 61 lines only the last three
    // remain, and the leading line break goes with the dropped ones.
    log->maxLines = 3;
    log->AddMessage("last");
    EXPECT_EQ(log->m_DebugText->text(), "line 58\nline 59\nlast");
    auto texture = std::make_shared<Engine::Texture>(2, 2);
    log->AddTexture(texture);
    EXPECT_EQ(log->m_DebugTexture->texture, texture);
}

TEST_F(SmallWidgetsTest, ButtonWindowReusesButtonsAndRunsTheOneUnderThePointer) {
    using namespace Vextan::PopUpUI;
    AppWidgets::CreateButtonWindowCanvas();
    // A missing list is refused with false, and the window stays hidden.
    EXPECT_FALSE(PupUpWindowManager::ShowWindow(nullptr, {0, 0}));
    auto* manager = PupUpWindowManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->popUpObject->IsActiveSelf());
    std::vector<std::string> ran;
    std::vector<PopUpButtonInfo> five;
    for (int i = 0; i < 5; ++i)
        five.emplace_back("E" + std::to_string(i), [&ran, i] { ran.push_back("E" + std::to_string(i)); });
    // Added to the button's existing action, not put in its place: one press runs both, in the
    // order they were added.
    five[1].AddAction([&] { ran.push_back("E1 again"); });
    five[3].Action = nullptr;
    ASSERT_TRUE(PupUpWindowManager::ShowWindow(&five, {100, 1800}));
    EXPECT_EQ(manager->buttonsContainer->children().size(), 5u);
    // Copied after the changes above, so both lists carry the doubled action of E1, and the longer
    // one also the missing action of E3.
    std::vector<PopUpButtonInfo> three(five.begin(), five.begin() + 3), six = five;
    six.emplace_back("E5", [&] { ran.push_back("E5"); });
    PupUpWindowManager::ShowWindow(&three, {100, 1800});
    // The two surplus buttons are switched off but kept, so the next, longer list needs only one
    // new button and ends with six, not eleven.
    EXPECT_FALSE(manager->buttonsContainer->children()[3]->IsActiveSelf());
    EXPECT_FALSE(manager->buttonsContainer->children()[4]->IsActiveSelf());
    PupUpWindowManager::ShowWindow(&six, {100, 1800});
    EXPECT_EQ(manager->buttonsContainer->children().size(), 6u);

    // Moves the pointer over the button with that index and lets go of the right mouse button
    // there; an index of 6 or more means a spot away from the buttons. The first step brings the
    // layout up to date before the button's centre is read.
    auto releaseRightOver = [&](std::size_t index) {
        engine.Step();
        Engine::Vector2 c =
            index < 6 ? Engine::UiBuilder::RectOf(manager->buttonsContainer->children()[index].get())
                            ->canvasCenter()
                      : Engine::Vector2{1000, 100};
        Engine::Input::Current().mousePosition = {c.x, c.y, 0};
        // The release acts on the button already under the pointer, so the hover needs a frame of
        // its own before it.
        engine.Step(); // hover first
        Engine::Input::Current().Release(1);
        engine.Step();
    };
    releaseRightOver(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"E1", "E1 again"}));
    EXPECT_FALSE(manager->popUpObject->IsActiveSelf());
    PupUpWindowManager::ShowWindow(&six, {100, 1800});
    releaseRightOver(3); // no action: nothing runs, the window still closes
    releaseRightOver(99);
    // Still the two entries from E1; neither of the later releases ran anything.
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_FALSE(manager->popUpObject->IsActiveSelf());
}

} // namespace
