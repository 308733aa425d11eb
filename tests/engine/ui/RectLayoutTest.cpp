/*
 * Builds small widget trees under a canvas and compares the rectangles the engine works out with
 * figures worked out by hand. Rectangles that follow from anchors, insets and transforms are read
 * straight away, while those set by layout groups and fitters are read after canvas->Layout().
 * Coordinates start at the canvas's lower-left corner and y grows upwards, so things stacked from
 * the top are written as a height minus an offset. Later tests turn to text markup, shrinking text
 * and shape sprites, the last with engines of its own.
 */
#include "UiTest.h"

#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace Engine;

namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

// Position and sizeDelta are read against the anchors. In "half width" the anchors span x from 540
// to 1040, so sizeDelta -20 leaves a width of 480, and position 10 puts the left edge, where the
// pivot is, at 550. In "centred" both anchors meet at (540, 460), so sizeDelta is the size itself
// and the corner lies half of it lower, at (440, 410).
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expected; // in a 1000 × 800 parent whose lower-left corner sits at (40, 60)
};

class RectResolution : public UiTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectResolution, ResolvesAgainstParent) {
    const RectCase& c = GetParam();
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* parent = UiBuilder::Box(&canvas->gameObject(), "Parent", {1000, 800}, {0, 0}, {40, 60});
    auto* child = GameObject::Create("Child", parent);
    auto* r = UiBuilder::RectOf(child);
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.position;
    r->sizeDelta = c.sizeDelta;
    ExpectRect(r->canvasRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectResolution,
    ::testing::Values(
        RectCase{
            "centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 410, 200, 100}},
        RectCase{
            "moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -20}, {200, 100}, {470, 390, 200, 100}},
        RectCase{"top right pivot", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, {830, 750, 200, 100}},
        RectCase{"lower left pivot", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50}, {40, 60, 50, 50}},
        RectCase{"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {40, 60, 1000, 800}},
        RectCase{"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {40, 740, 1000, 120}},
        RectCase{"half width", {0.5f, 0}, {1, 1}, {0, 0}, {10, 0}, {-20, 0}, {550, 60, 480, 800}}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so "top
        // right pivot" becomes top_right_pivot. Names must also differ from one another within the
        // suite.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(UiTest, InsetsCanvasScaleAndTransformOffsets) {
    // The fixture's constructor sets 1080 by 1920 again for the next test that uses it, so nothing
    // has to be put back here. At 540 wide the scale is 540 / 1080 = 0.5, and the canvas is 1200 /
    // 0.5 = 2400 units high.
    Screen::Current().width = 540;
    Screen::Current().height = 1200; // taller than the reference: width decides
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(canvas->size().y, 2400);
    auto* panel = UiBuilder::Panel(&canvas->gameObject(), "Panel");
    // The insets run left, bottom, right, top: 10 + 30 comes off the width and 20 + 40 off the
    // height.
    UiBuilder::RectOf(panel)->SetInsets(10, 20, 30, 40);
    ExpectRect(UiBuilder::RectOf(panel)->canvasRect(), 10, 20, 1080 - 40, 2400 - 60);

    // Scale about the pivot and a local offset, as the sway animation and spinners use them.
    auto* box = UiBuilder::Box(panel, "Box", {100, 100});
    box->transform().localScale = {2, 2, 1};
    box->transform().localPosition = {5, 0, 0};
    Rect r = UiBuilder::RectOf(box)->canvasRect();
    // The box is centred in the 1040 by 2340 panel. Doubling about the central pivot makes it 200
    // wide and puts its left edge 100 from the centre, so x is 10 + 520 + 5 - 100 = 435.
    ExpectRect(r, 10 + (1040 / 2.0f) + 5 - 100, 20 + (2340 / 2.0f) - 100, 200, 200);
    // The local offset of 5 is still in place, so the centre reaches x 300 only if the call allows
    // for it.
    UiBuilder::RectOf(box)->SetCanvasPosition({300, 400});
    EXPECT_NEAR(UiBuilder::RectOf(box)->canvasCenter().x, 300, 0.01f);
    EXPECT_NEAR(UiBuilder::RectOf(box)->canvasCenter().y, 400, 0.01f);
}

TEST_F(UiTest, VerticalHorizontalAndGridGroupsPlaceActiveChildren) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* column = UiBuilder::Box(&canvas->gameObject(), "Column", {400, 1000}, {0, 0});
    auto* v = column->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: a row gets 400 - 10 - 20 = 370 of width, and the
    // first one's top edge lies 30 below the column's.
    v->padding = {10, 20, 30, 0};
    v->spacing = 5;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(UiBuilder::RectOf(UiBuilder::Box(column, "Row" + std::to_string(i), {50, 100})));
    rows[1]->gameObject().SetActive(false); // skipped
    canvas->Layout();
    ExpectRect(rows[0]->canvasRect(), 10, 1000 - 30 - 100, 370, 100);
    // Row2 follows Row0 directly: 100 for Row0, one gap of 5 and its own 100 give the 205. The
    // inactive row takes up neither height nor a gap.
    ExpectRect(rows[2]->canvasRect(), 10, 1000 - 30 - 205, 370, 100);

    auto* line = UiBuilder::Box(&canvas->gameObject(), "Line", {620, 80}, {0, 0});
    auto* h = line->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 20;
    h->childForceExpandWidth = true;
    auto* a = UiBuilder::RectOf(UiBuilder::Box(line, "A", {10, 10}));
    auto* b = UiBuilder::RectOf(UiBuilder::Box(line, "B", {10, 10}));
    canvas->Layout();
    ExpectRect(a->canvasRect(), 0, 0, 300, 80);
    ExpectRect(b->canvasRect(), 320, 0, 300, 80);

    auto* gridObject = UiBuilder::Box(&canvas->gameObject(), "Grid", {330, 500}, {0, 1});
    auto* grid = gridObject->AddComponent<GridLayoutGroup>();
    // Three cells and two gaps need 320 of the 330 units and a fourth cell would need 430, so it
    // opens a second row. Its lower edge is 50 + 10 + 50 = 110 below the top, which is also the
    // preferred height.
    grid->cellSize = {100, 50};
    grid->spacing = {10, 10};
    grid->padding = {0, 0, 0, 0};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(UiBuilder::RectOf(UiBuilder::Box(gridObject, "C" + std::to_string(i), {1, 1})));
    canvas->Layout();
    EXPECT_EQ(grid->ColumnsFor(330), 3);
    ExpectRect(cells[2]->canvasRect(), 220, 1920 - 50, 100, 50);
    ExpectRect(cells[3]->canvasRect(), 0, 1920 - 110, 100, 50);
    EXPECT_NEAR(grid->PreferredSize(330).y, 110, 0.01f);
}

TEST_F(UiTest, ContentGrowsWithWrappedTextAndFittersKeepAspect) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* column = UiBuilder::Box(&canvas->gameObject(), "Column", {600, 10}, {0.5f, 1});
    auto* v = column->AddComponent<VerticalLayoutGroup>();
    // Lets the group set its children's heights, which is how the label can grow with its text and
    // Fixed can take 77 from its LayoutElement in place of the 10 it was made with.
    v->childControlHeight = true;
    column->AddComponent<ContentSizeFitter>();
    auto* text = UiBuilder::Label(column, "Text", "one", 40);
    canvas->Layout();
    float oneLine = UiBuilder::RectOf(column)->size().y;
    EXPECT_GT(oneLine, 40);
    text->SetText(std::string(40, 'w') + " " + std::string(40, 'w'));
    canvas->Layout();
    // More than 2.5 times one line's height means at least three lines, so breaking at the space
    // alone would not be enough: a run of 40 letters must itself be broken.
    EXPECT_GT(UiBuilder::RectOf(column)->size().y, oneLine * 2.5f);
    EXPECT_NEAR(UiBuilder::RectOf(&text->gameObject())->size().x, 600, 0.01f);

    auto* fixed = UiBuilder::Box(column, "Fixed", {600, 10});
    fixed->AddComponent<LayoutElement>(77);
    auto* ratio = UiBuilder::Box(&canvas->gameObject(), "Ratio", {320, 10});
    ratio->AddComponent<AspectRatioFitter>(AspectRatioFitter::AspectMode::WidthControlsHeight, 16.0f / 9.0f);
    canvas->Layout();
    EXPECT_NEAR(UiBuilder::RectOf(fixed)->size().y, 77, 0.01f);
    EXPECT_NEAR(UiBuilder::RectOf(ratio)->size().y, 180, 0.01f);
}

TEST_F(UiTest, RichTextBoldAndColourTagsAreMarkupOnly) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* t =
        UiBuilder::Label(&canvas->gameObject(), "T", "a <b>bold</b> <color=#ff0000>red</color> <i>x</i>", 40);
    EXPECT_EQ(t->ShownText(), "a bold red <i>x</i>");
    t->richText = false;
    EXPECT_EQ(t->ShownText(), "a <b>bold</b> <color=#ff0000>red</color> <i>x</i>");
    // Bold glyphs are wider than regular ones of the same size.
    t->richText = true;
    t->SetText("<b>wwww</b>");
    float bold = t->PreferredWidth(1);
    t->SetText("wwww");
    EXPECT_GT(bold, t->PreferredWidth(1));
}

// A text longer than its fixed box (a translation, a missing-key marker) shrinks to fit, and at
// its smallest size keeps only the lines that fit: it never runs over the next widget.
TEST_F(UiTest, BestFitTextShrinksIntoItsBoxAndNeverRunsOut) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    struct Case {
        const char* what;
        std::string text;
        Vector2 box;
        bool shrinks;
    };
    const Case cases[] = {
        {"fits as it is", "Sign in", {880, 115}, false},
        {"a Greek title", "Δημιουργία λογαριασμού", {880, 115}, true},
        {"a missing-key marker", "REGISTRATION-CONFIRMATION-TITLE_NO_KEY_", {880, 115}, true},
        {"a page in a small box", std::string(300, 'w') + " and more", {400, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = UiBuilder::Box(&canvas->gameObject(), "Box", c.box);
        auto* text = UiBuilder::Label(box, "Text", c.text, 72);
        text->fontStyle = FontStyle::Bold;
        text->bestFit = true;
        text->minFontSize = 40;
        canvas->Layout();
        const Rect r = UiBuilder::RectOf(&text->gameObject())->rect();
        const Text::Layout& layout = text->LayoutIn(r, 1);
        EXPECT_EQ(layout.fontSize < 72, c.shrinks);
        EXPECT_GE(layout.fontSize, 40);
        EXPECT_LE(layout.width, r.width + 0.5f);
        EXPECT_LE(layout.height, r.height + 0.5f);
        EXPECT_LE(layout.lineTop.front(), r.y + r.height + 0.5f);
        // The first line's top less the whole height gives the bottom edge of the text block.
        EXPECT_GE(layout.lineTop.front() - layout.height, r.y - 0.5f);
        for (const Text::PlacedGlyph& g : layout.glyphs) // nothing drawn below the box
            EXPECT_GE(g.rect.y + g.rect.height, r.y) << g.index;
        Destroy(box);
        engine.Step();
    }
    // Without best fit the same Greek title takes two lines and runs out of the box.
    auto* box = UiBuilder::Box(&canvas->gameObject(), "Plain", {880, 115});
    auto* plain = UiBuilder::Label(box, "Text", "Δημιουργία λογαριασμού", 72);
    plain->fontStyle = FontStyle::Bold;
    canvas->Layout();
    EXPECT_GT(plain->LayoutIn(UiBuilder::RectOf(&plain->gameObject())->rect(), 1).height, 115);
}

} // namespace

// A shape's texture belongs to the engine that drew it: one engine shares it among its widgets,
// the next makes its own.
TEST(UiBuilderShapes, AreSharedWithinAnEngineAndNotCarriedToTheNext) {
    // Kept outside the block so that the first engine's sprites can still be compared with the
    // next engine's after the first engine is gone.
    SpritePtr rounded, circle;
    {
        Engine::Engine first;
        rounded = UiBuilder::RoundedSprite(12);
        circle = UiBuilder::CircleSprite();
        EXPECT_EQ(UiBuilder::RoundedSprite(12), rounded);
        EXPECT_NE(UiBuilder::RoundedSprite(8), rounded);
        EXPECT_EQ(UiBuilder::CircleSprite(), circle);
    }
    Engine::Engine next;
    EXPECT_NE(UiBuilder::RoundedSprite(12), rounded);
    EXPECT_NE(UiBuilder::CircleSprite(), circle);
}
