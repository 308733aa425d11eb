#include "UiTest.h"

#include "engine/core/SubscriptionHolder.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiBuilder.h"

using namespace Engine;

namespace {

struct Clicks {
    std::vector<std::string> log;
    std::vector<Subscription> listeners;
    Button* Add(GameObject* parent, const std::string& name, Vector2 size, Vector2 position) {
        auto* b = UiBuilder::MakeButton(parent, name, name, size, {0, 0}, position);
        UiBuilder::RectOf(&b->gameObject())->pivot = {0, 0};
        listeners.push_back(b->onClick.Listen([this, name] { log.push_back(name); }));
        return b;
    }
};

TEST_F(UiTest, TopMostButtonTakesTheClickAndCoveredOnesGetNothing) {
    Clicks clicks;
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    clicks.Add(&canvas->gameObject(), "Below", {400, 400}, {100, 100});
    clicks.Add(&canvas->gameObject(), "Above", {200, 200}, {150, 150}); // drawn later, so on top
    Click(200, 200);
    Click(450, 450);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Above", "Below"}));

    // A higher sorting order wins whatever the creation order.
    auto* front = UiBuilder::MakeCanvas("Front", 5);
    clicks.Add(&front->gameObject(), "Front", {100, 100}, {400, 400});
    Click(450, 450);
    EXPECT_EQ(clicks.log.back(), "Front");
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    Clicks clicks;
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    clicks.Add(&canvas->gameObject(), "A", {100, 100}, {0, 0});
    clicks.Add(&canvas->gameObject(), "B", {100, 100}, {300, 0});
    Press(50, 50);
    Release(350, 50);
    Press(350, 50);
    Release(600, 600);
    EXPECT_TRUE(clicks.log.empty());
    Press(50, 50, 1); // the right button is not a click
    Release(50, 50, 1);
    EXPECT_TRUE(clicks.log.empty());
}

TEST_F(UiTest, NonInteractableButtonsAndGroupsSwallowOnlyWhatTheyCover) {
    Clicks clicks;
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* below = clicks.Add(&canvas->gameObject(), "Below", {400, 400}, {0, 0});
    auto* disabled = clicks.Add(&canvas->gameObject(), "Disabled", {100, 100}, {0, 0});
    disabled->interactable = false;
    Click(50, 50);   // on the disabled button: it covers "Below" but does nothing
    Click(300, 300); // beside it: "Below" still works
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Below"}));

    // A full-screen layer that does not block raycasts (a faded-out overlay) lets clicks through.
    auto* overlay = UiBuilder::Panel(&canvas->gameObject(), "Overlay");
    UiBuilder::Fill(overlay, Color{0, 0, 0, 0});
    auto* group = overlay->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    Click(300, 300);
    EXPECT_EQ(clicks.log.size(), 2u);
    // Blocking, it catches them.
    group->blocksRaycasts = true;
    Click(300, 300);
    EXPECT_EQ(clicks.log.size(), 2u);
    overlay->SetActive(false);

    // A non-interactable group disables the buttons inside it.
    below->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(below->IsInteractable());
    Click(300, 300);
    EXPECT_EQ(clicks.log.size(), 2u);
}

TEST_F(UiTest, ListenersGoWithTheirSubscriptionAndPressHonoursInteractable) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* b = UiBuilder::MakeButton(&canvas->gameObject(), "B", "B", {100, 100});
    int first = 0, second = 0;
    auto firstListener = b->onClick.Listen([&] { ++first; });
    auto secondListener = b->onClick.Listen([&] { ++second; });
    b->Press();
    firstListener.Reset();
    b->Press();
    secondListener = {}; // replaced: the old one is removed
    b->Press();
    b->interactable = false;
    auto again = b->onClick.Listen([&] { ++first; });
    b->Press();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(b->onClick.listenerCount(), 1u);
}

// A builder's wiring has no component of its own: it is held on the button's object and goes
// with it, or with its holder.
TEST_F(UiTest, BuilderWiringLivesOnTheButtonsObject) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* b = UiBuilder::MakeButton(&canvas->gameObject(), "B", "B", {100, 100});
    int presses = 0;
    UiBuilder::OnClick(b, [&] { ++presses; });
    UiBuilder::OnClick(b, [&] { presses += 10; });
    UiBuilder::OnClick(nullptr, [&] { presses += 100; }); // no button, no wiring
    b->Press();
    EXPECT_EQ(presses, 11);
    auto& holder = SubscriptionHolder::On(b->gameObject());
    EXPECT_EQ(&holder, &SubscriptionHolder::On(b->gameObject()));
    EXPECT_EQ(holder.Count(), 2u);
    Destroy(&holder);
    engine.Step();
    EXPECT_EQ(b->onClick.listenerCount(), 0u);
    b->Press();
    EXPECT_EQ(presses, 11);
}

TEST_F(UiTest, ScrollViewClipsScrollsAndJumpsToEnds) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* host = UiBuilder::Box(&canvas->gameObject(), "Host", {500, 400}, {0, 0}, {0, 1000});
    UiBuilder::RectOf(host)->pivot = {0, 0};
    auto* scroll = UiBuilder::MakeScrollView(host, "Scroll", 0);
    Clicks clicks;
    for (int i = 0; i < 10; ++i) {
        auto* b = clicks.Add(&scroll->content->gameObject(), "Row" + std::to_string(i), {500, 100}, {});
        (void)b;
    }
    engine.Step();
    EXPECT_NEAR(scroll->content->size().y, 1000, 0.01f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    // Row 5 lies below the viewport, on the canvas but clipped: a click there reaches nothing.
    Click(250, 850);
    EXPECT_TRUE(clicks.log.empty());

    Input::Current().mousePosition = {250, 1200, 0};
    Input::Current().wheelDelta = -2; // towards the user: further down the list
    engine.Step();
    EXPECT_NEAR(scroll->content->anchoredPosition.y, 120, 0.01f);
    scroll->SetNormalizedPosition({0, 0});
    engine.Step();
    EXPECT_NEAR(scroll->content->anchoredPosition.y, 600, 0.01f);
    Click(250, 1050); // the last row now sits at the bottom of the viewport
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Row9"}));

    // A drag moves the content by the pointer's travel and is not a click.
    Press(250, 1150);
    for (float y : {1140.0f, 1120.0f, 1100.0f}) {
        Input::Current().mousePosition = {250, y, 0};
        engine.Step();
    }
    Release(250, 1100);
    EXPECT_NEAR(scroll->content->anchoredPosition.y, 550, 0.01f);
    EXPECT_EQ(clicks.log.size(), 1u);
}

TEST_F(UiTest, TextInputEditsWithKeysAndReportsEveryChange) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* field = UiBuilder::MakeInput(&canvas->gameObject(), "Field", "hint", {600, 120});
    std::vector<std::string> changes;
    auto changeListener = field->onValueChanged.Listen([&](const std::string& v) { changes.push_back(v); });
    Input::Current().textEntered = "ignored"; // not focused yet
    engine.Step();
    Click(540, 960);
    ASSERT_TRUE(field->IsFocused());
    EXPECT_EQ(EventSystem::current()->selected(), field);

    auto type = [&](const std::string& text, std::vector<Key> keys = {}) {
        Input::Current().textEntered = text;
        Input::Current().keysPressed = std::move(keys);
        engine.Step();
    };
    type("héllo");
    type("", {Key::Left, Key::Left, Key::Backspace}); // hélo
    type("", {Key::Home, Key::Delete});               // élo
    type("X", {Key::End});                            // Xélo (text before keys)
    Input::Current().clipboard = "p\nq";
    type("", {Key::Paste}); // newline dropped
    EXPECT_EQ(field->text(), "Xélopq");
    field->SetText("set by code");
    field->SetText("set by code"); // no change, no event
    EXPECT_EQ(changes, (std::vector<std::string>{"héllo", "hélo", "élo", "Xélo", "Xélopq", "set by code"}));

    // A click elsewhere takes the focus away; typing then changes nothing.
    Click(10, 10);
    EXPECT_FALSE(field->IsFocused());
    type("more");
    EXPECT_EQ(field->text(), "set by code");
}

TEST_F(UiTest, TextInputContentTypesFilterAndMask) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* mail = UiBuilder::MakeInput(&canvas->gameObject(), "Mail", "", {600, 100}, {0.5f, 0.8f}, {},
                                      TextInput::ContentType::EmailAddress);
    auto* pin = UiBuilder::MakeInput(&canvas->gameObject(), "Pin", "", {600, 100}, {0.5f, 0.2f}, {},
                                     TextInput::ContentType::Password);
    pin->characterLimit = 6;
    mail->ActivateInputField();
    mail->ProcessText("a b,c@ex ample.org");
    EXPECT_EQ(mail->text(), "abc@example.org");
    pin->ActivateInputField();
    EXPECT_FALSE(mail->IsFocused());
    pin->ProcessText("sécret-words");
    EXPECT_EQ(pin->text(), "sécret");
    EXPECT_EQ(pin->DisplayText(), "******");
    engine.Step();
    EXPECT_EQ(pin->textComponent->text(), "******");
    Input::Current().clipboard = "unchanged";
    pin->ProcessKey(Key::Copy);
    EXPECT_EQ(Input::Current().clipboard, "unchanged");
    pin->interactable = false;
    pin->ProcessText("x");
    EXPECT_EQ(pin->text(), "sécret");
}

} // namespace

namespace {

// Tab and Shift-Tab walk the reachable fields in reading order, wrapping; Enter and Escape press
// the button that has the key as its shortcut, never one that is covered, hidden or locked.
TEST_F(UiTest, KeyboardMovesThroughFieldsAndPressesShortcutButtons) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* root = &canvas->gameObject();
    auto field = [&](const std::string& name, Vector2 position) {
        auto* f = UiBuilder::MakeInput(root, name, name, {300, 100}, {0, 0}, position);
        UiBuilder::RectOf(&f->gameObject())->pivot = {0, 0};
        return f;
    };
    // Made out of reading order: the walk follows the screen, not the hierarchy.
    field("Bottom", {100, 900});
    field("Right", {600, 1500});
    auto* left = field("Left", {100, 1500});
    auto* locked = field("Locked", {100, 1200});
    locked->interactable = false;
    Clicks clicks;
    auto* submit = clicks.Add(root, "Submit", {300, 100}, {100, 600});
    submit->shortcut = Key::Enter;
    clicks.Add(root, "Back", {300, 100}, {100, 300})->shortcut = Key::Escape;
    auto keys = [&](std::vector<Key> pressed) {
        Input::Current().keysPressed = std::move(pressed);
        engine.Step();
        auto* selected = EventSystem::current()->selected();
        return selected ? selected->gameObject().name() : std::string("none");
    };
    EXPECT_EQ(keys({Key::Tab}), "Left");
    EXPECT_EQ(keys({Key::Tab}), "Right");
    EXPECT_EQ(keys({Key::Tab}), "Bottom"); // past the locked one
    EXPECT_EQ(keys({Key::Tab}), "Left");
    EXPECT_EQ(keys({Key::BackTab}), "Bottom");
    EXPECT_EQ(keys({Key::BackTab, Key::BackTab}), "Left");
    Input::Current().textEntered = "ab";
    EXPECT_EQ(keys({Key::Tab, Key::BackTab}), "Left"); // typed first, then the keys
    EXPECT_EQ(left->text(), "ab");
    EXPECT_EQ(left->caretPosition(), 2u);
    left->SetCaretPosition(0);
    EXPECT_EQ(keys({Key::Tab, Key::BackTab}), "Left");
    EXPECT_EQ(left->caretPosition(), 2u) << "arriving by keyboard puts the caret at the end";

    // Enter ends the field's editing and sends the form; Escape goes back.
    EXPECT_EQ(keys({Key::Enter}), "none");
    EXPECT_EQ(keys({Key::Escape}), "none");
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Submit", "Back"}));

    // Locked, hidden or covered, a shortcut presses nothing; nor does Tab reach a covered field.
    submit->interactable = false;
    keys({Key::Enter});
    submit->interactable = true;
    submit->gameObject().SetActive(false);
    keys({Key::Enter});
    submit->gameObject().SetActive(true);
    auto* cover = UiBuilder::Panel(root, "Cover");
    UiBuilder::Fill(cover, Color{0, 0, 0, 0.5f});
    keys({Key::Enter});
    keys({Key::Escape});
    EXPECT_EQ(clicks.log.size(), 2u);
    EXPECT_EQ(keys({Key::Tab}), "none");
    // Buttons over the cover take their keys again.
    clicks.Add(root, "Close", {300, 100}, {600, 300})->shortcut = Key::Escape;
    keys({Key::Escape});
    EXPECT_EQ(clicks.log.back(), "Close");
}

} // namespace
