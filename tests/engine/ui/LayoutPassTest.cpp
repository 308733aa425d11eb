/*
 * Checks that the canvas lays out only when something changed, and that one pass is then enough.
 * Each test builds the same column, steps the engine once to settle it, and takes that state as
 * its baseline. The parameterized test applies one change, steps a single frame, and compares the
 * pass counter and the rectangles with the baseline and with a direct full layout.
 */
#include "UiTest.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <functional>

using namespace Engine;

namespace {

// A column that fits its content: a label, a box with a preferred height, three more boxes.
struct ColumnScreen {
    Canvas* canvas = nullptr;
    GameObject* column = nullptr;
    VerticalLayoutGroup* group = nullptr;
    Text* label = nullptr;
    LayoutElement* element = nullptr;
    GameObject* middle = nullptr;
    GameObject* last = nullptr;
    // Has no LayoutElement at first, so that one case can add the component to an object already
    // laid out.
    GameObject* plain = nullptr;

    // Creation order is the column's order from the top. Nothing is stepped here, so a test must
    // run a frame before it reads rectangles.
    ColumnScreen() {
        canvas = UiBuilder::MakeCanvas("Canvas");
        column = UiBuilder::Box(&canvas->gameObject(), "Column", {600, 100}, {0.5f, 1});
        group = column->AddComponent<VerticalLayoutGroup>();
        group->childControlHeight = true;
        group->spacing = 10;
        column->AddComponent<ContentSizeFitter>();
        label = UiBuilder::Label(column, "Label", "One line", 40, Color::Black());
        auto* sized = UiBuilder::Box(column, "Sized", {100, 100});
        element = sized->AddComponent<LayoutElement>(80.0f);
        middle = UiBuilder::Box(column, "Middle", {100, 50});
        middle->AddComponent<LayoutElement>(50.0f);
        last = UiBuilder::Box(column, "Last", {100, 50});
        last->AddComponent<LayoutElement>(50.0f);
        plain = UiBuilder::Box(column, "Plain", {100, 40});
    }

    // Every rectangle under the canvas, in walking order.
    std::vector<Rect> Rects() const {
        std::vector<Rect> out;
        // Parents come before their children, and inactive objects are visited too. An object
        // without a RectTransform adds no entry, but its children are still walked. A
        // std::function is used because the lambda calls itself.
        std::function<void(GameObject&)> walk = [&](GameObject& g) {
            if (auto* r = g.GetComponent<RectTransform>()) out.push_back(r->canvasRect());
            for (auto& c : g.children())
                walk(*c);
        };
        walk(canvas->gameObject());
        return out;
    }
};

class LayoutPassTest : public UiTest {};

TEST_F(LayoutPassTest, FramesWithoutChangesLayNothingOut) {
    ColumnScreen s;
    engine.Step();
    std::uint64_t passes = s.canvas->layoutPasses();
    EXPECT_GE(passes, 1u);
    // The counter is compared for equality afterwards, so even one extra pass during these idle
    // frames fails the test.
    engine.RunFor(0.1);
    EXPECT_EQ(s.canvas->layoutPasses(), passes);
}

// One way to disturb a settled column. The name becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
struct ChangeCase {
    const char* name;
    std::function<void(ColumnScreen&)> change;
};

class LayoutChanges : public LayoutPassTest, public ::testing::WithParamInterface<ChangeCase> {};

// Each change is seen within its frame by one layout pass, and what that pass leaves is what a
// full layout from scratch gives: nothing is stale.
TEST_P(LayoutChanges, OneLayoutInTheFrameGivesTheFullLayoutsResult) {
    ColumnScreen s;
    engine.Step();
    std::vector<Rect> before = s.Rects();
    std::uint64_t passes = s.canvas->layoutPasses();

    GetParam().change(s);
    engine.Step();
    // Exactly one more: an unchanged counter would mean the change went unnoticed, and two more
    // that the frame laid out twice.
    EXPECT_EQ(s.canvas->layoutPasses(), passes + 1);
    std::vector<Rect> after = s.Rects();
    // Without this, a change that moved nothing would pass the comparison below trivially.
    EXPECT_NE(after, before);

    s.canvas->Layout();
    EXPECT_EQ(s.Rects(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutChanges,
    ::testing::Values(
        ChangeCase{"text",
                   [](ColumnScreen& s) {
                       s.label->SetText("A much longer text that wraps onto more lines than one");
                   }},
        ChangeCase{"text_size", [](ColumnScreen& s) { s.label->fontSize = 80; }},
        ChangeCase{"field_written_directly",
                   [](ColumnScreen& s) { UiBuilder::RectOf(s.column)->anchoredPosition.x += 25; }},
        ChangeCase{"transform", [](ColumnScreen& s) { s.column->transform().localPosition.y -= 40; }},
        ChangeCase{"deactivated", [](ColumnScreen& s) { s.middle->SetActive(false); }},
        ChangeCase{"child_added",
                   [](ColumnScreen& s) {
                       // Adding and reordering happen before the next step, so a single pass has
                       // to cover both.
                       auto* extra = UiBuilder::Box(s.column, "Extra", {100, 70});
                       extra->transform().SetSiblingIndex(0);
                   }},
        ChangeCase{"sibling_order", [](ColumnScreen& s) { s.last->transform().SetAsFirstSibling(); }},
        ChangeCase{"element_height", [](ColumnScreen& s) { s.element->preferredHeight = 200; }},
        ChangeCase{"element_ignored", [](ColumnScreen& s) { s.element->ignoreLayout = true; }},
        ChangeCase{"component_added", [](ColumnScreen& s) { s.plain->AddComponent<LayoutElement>(120.0f); }},
        ChangeCase{"group_spacing", [](ColumnScreen& s) { s.group->spacing = 30; }},
        ChangeCase{"group_padding", [](ColumnScreen& s) { s.group->padding.top = 20; }},
        ChangeCase{"window_size", [](ColumnScreen&) { Engine::Screen::Current().width = 1400; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutPassTest, DestroyedChildIsLaidOutOfTheColumn) {
    ColumnScreen s;
    engine.Step();
    float lastY = UiBuilder::RectOf(s.last)->canvasRect().y;
    engine.Destroy(s.middle);
    engine.Step();
    engine.Step();
    // The middle box took 50 plus one spacing of 10. The last box moves up by those 60, and y
    // grows upwards on the canvas.
    EXPECT_NEAR(UiBuilder::RectOf(s.last)->canvasRect().y, lastY + 60, 0.01f);
}

} // namespace
