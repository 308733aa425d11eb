/*
 * Drives the pop-up queue through a real engine, frame by frame, without drawing anything.
 * Messages are shared objects that put themselves in a queue; the manager takes one from it during
 * an engine step, and only while nothing is on screen. Button presses are simulated by calling the
 * manager's button methods, which act at once, whereas a following message needs another step. The
 * tests therefore alternate between queueing, stepping, reading the manager's widgets and closing.
 */
#include "ui/widgets/PopUpMessageManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "localisation/LocalisationManager.h"
#include "ui/widgets/AppWidgets.h"

#include <gtest/gtest.h>

using namespace Vextan::PopUpUI;

namespace {

class PopUpQueueTest : public ::testing::Test {
protected:
    // The engine member is already constructed when this body runs, and the pop-up canvas is
    // created later still, in Make(), so the canvas meets the 1080 by 1920 screen from the start.
    PopUpQueueTest() {
        Engine::Screen::Current().width = 1080;
        Engine::Screen::Current().height = 1920;
    }

    // Kept out of the constructor so that a test can queue messages before any manager exists. The
    // ASSERT only returns from this helper, not from the test that called it.
    void Make() {
        Zentrel::Framework::UI::AppWidgets::CreatePopUpCanvas();
        manager = PopUpMessageManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    bool Shown() const { return manager->popUpObject->IsActiveSelf(); }
    std::string ShownText() const { return manager->messageText->text(); }
    bool AcceptShown() const { return manager->acceptButton->gameObject().IsActiveSelf(); }
    bool CloseShown() const { return manager->closeButton->gameObject().IsActiveSelf(); }

    Engine::Engine engine;
    PopUpMessageManager* manager = nullptr;
};

TEST_F(PopUpQueueTest, ShowsOneMessagePerFramePassInQueueOrder) {
    // Queued before the manager exists: they wait for it.
    for (const char* text : {"one", "two", "three"})
        std::make_shared<PopUpMessage>(text)->ShowMessage();
    Make();
    // Creating the manager shows nothing by itself, even with three messages waiting; the first
    // appears in the next step.
    EXPECT_FALSE(Shown());
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        engine.Step();
        ASSERT_TRUE(Shown());
        seen.push_back(ShownText());
        engine.Step(); // nothing replaces a message that is still open
        EXPECT_EQ(ShownText(), seen.back());
        EXPECT_FALSE(AcceptShown());
        // Closing hides the box at once but does not bring up the next message: Shown() is false
        // until the loop's next step.
        manager->CloseButtonAtion();
        EXPECT_FALSE(Shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(PopUpQueueTest, CallbacksRunOnceBeforeCloseAndNewMessagesOnlyQueue) {
    Make();
    std::vector<std::string> order;
    // The first callback belongs to closing, the second to accepting. Having an accept callback is
    // what makes the accept button appear.
    auto confirm = std::make_shared<PopUpMessage>(
        "sure?", [&] { order.push_back("closed"); },
        [&] {
            // Records whether the message still counts as current while its own callback runs,
            // which it must: the callback comes before the box is closed.
            order.push_back(std::string("accepted while shown: ") +
                            (PopUpMessageManager::currentMessage() ? "yes" : "no"));
            std::make_shared<PopUpMessage>("done")->ShowMessage();
        });
    confirm->ShowMessage();
    engine.Step();
    EXPECT_TRUE(AcceptShown());
    EXPECT_TRUE(CloseShown());
    manager->AcceptButtonAction();
    // The message queued inside the callback has not taken the box over; it waits for the step
    // below.
    EXPECT_FALSE(Shown());
    // Accepting does not run the close callback too, so "closed" is absent from the list.
    EXPECT_EQ(order, (std::vector<std::string>{"accepted while shown: yes"}));
    engine.Step();
    EXPECT_EQ(ShownText(), "done");
    manager->CloseButtonAtion(); // "done" has no close callback; the old one was forgotten
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(PopUpQueueTest, HideMessageOnlyClosesTheMessageOnScreen) {
    Make();
    // The flag hides the close button, and without an accept callback there is no accept button
    // either, so the user has no way to dismiss this message; only code can.
    auto stuck = std::make_shared<PopUpMessage>("cannot close", true);
    auto waiting = std::make_shared<PopUpMessage>("waiting");
    stuck->ShowMessage();
    waiting->ShowMessage();
    engine.Step();
    EXPECT_FALSE(CloseShown());
    EXPECT_FALSE(AcceptShown());
    waiting->HideMessage(); // still queued: unaffected
    engine.Step();
    EXPECT_EQ(ShownText(), "cannot close");
    stuck->UpdateMessage("changed in place");
    EXPECT_EQ(ShownText(), "changed in place");
    EXPECT_TRUE(Shown());
    // Changing a queued message leaves the screen alone; the new text is what it shows when its
    // turn comes.
    waiting->UpdateMessage("waiting, changed");
    stuck->HideMessage();
    EXPECT_FALSE(Shown());
    engine.Step();
    EXPECT_EQ(ShownText(), "waiting, changed");
    EXPECT_TRUE(CloseShown());
}

TEST_F(PopUpQueueTest, InputDialogueHandsOverTheTypedTextInsteadOfAccepting) {
    Make();
    std::string typed;
    bool plainAccept = false;
    // A callback that takes a string turns the message into an input dialogue; the content type is
    // passed on to the input field.
    auto ask = std::make_shared<PopUpMessage>(
        "code?", [&](const std::string& t) { typed = t; }, Engine::TextInput::ContentType::Password);
    // Set on purpose beside the text callback, to prove that accepting an input dialogue runs only
    // the one that receives the text.
    ask->AcceptCallBack = [&] { plainAccept = true; };
    ask->AcceptButtonText = "Send";
    EXPECT_TRUE(ask->IsInputDialogue());
    ask->ShowMessage();
    engine.Step();
    ASSERT_TRUE(manager->inputField->gameObject().IsActiveSelf());
    EXPECT_EQ(manager->inputField->contentType, Engine::TextInput::ContentType::Password);
    EXPECT_EQ(manager->acceptButtonText->text(), "Send");
    manager->inputField->SetText("1234");
    manager->AcceptButtonAction();
    EXPECT_EQ(typed, "1234");
    EXPECT_FALSE(plainAccept);

    // The next plain message hides the input line and empties it; a missing label keeps the old one.
    std::make_shared<PopUpMessage>(
        "plain", [] {}, [] {})
        ->ShowMessage();
    engine.Step();
    EXPECT_FALSE(manager->inputField->gameObject().IsActiveSelf());
    EXPECT_EQ(manager->inputField->text(), "");
    EXPECT_EQ(manager->acceptButtonText->text(), "Send");
}

TEST_F(PopUpQueueTest, SetMessageRefillsAndTheSameObjectQueuedTwiceShowsTwice) {
    Make();
    auto m = std::make_shared<PopUpMessage>("a", true);
    m->InputFiledContentType = Engine::TextInput::ContentType::EmailAddress;
    m->BGSprite = std::make_shared<Engine::Sprite>(nullptr, Engine::Rect{}, Engine::Vector2{});
    // Refilling replaces the text and resets the hidden close button and the background sprite,
    // but leaves the input content type as it was set.
    m->setMessage("b", "Go", {}, [] {});
    EXPECT_EQ(m->Message, "b");
    EXPECT_FALSE(m->HideCloseButton);
    EXPECT_EQ(m->BGSprite, nullptr);
    EXPECT_EQ(m->InputFiledContentType, Engine::TextInput::ContentType::EmailAddress);
    // ShowMessage returns the message, so the calls chain, and each call adds its own queue entry
    // even for the same object.
    m->ShowMessage()->ShowMessage();
    int shown = 0;
    // Two steps more than there are entries: steps one and two show the message, three and four
    // must find the queue empty, so a stray third showing would be counted.
    for (int i = 0; i < 4; ++i) {
        engine.Step();
        if (Shown()) {
            ++shown;
            manager->CloseButtonAtion();
        }
    }
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(manager->bgImage->IsEnabled());
}

} // namespace
