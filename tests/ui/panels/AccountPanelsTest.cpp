// The account screens' own behaviour on the headless engine: field checks and their marks,
// which view each opening shows, and what closing empties. No request leaves the app here.
#include "AppOnBackend.h"
#include "LoopbackServer.h"
#include "core/MessageType.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;

// These tests run the real panels with no server behind them: SetUp points the app at a loopback
// port where nothing listens, so a request that is sent ends in a failure message. Each test opens
// panels through the buttons of the login screen or the menu, types with SetText or through the
// engine's input state, and then reads marks, buttons and texts straight from the panel's members.
// NoMark and MarkValid turn a pair of mark images into one answer. Checks that follow typing need
// no frame, while keys and failed requests are seen only after the engine steps.
class AccountPanelsTest : public ZentrelTest::AppOnBackend {
protected:
    void SetUp() override {
        AppOnBackend::SetUp();
        // The host must be set before StartApp, which hands it to RegisterDemoApp. StartApp also
        // makes a new engine, so the one from the base SetUp is replaced here.
        host = "http://127.0.0.1:" + std::to_string(ZentrelTest::LoopbackServer::ClosedPort());
        StartApp();
    }
    // Both images are looked at, so an untouched field passes only when neither verdict shows. A
    // false answer does not tell which mark was on; use MarkValid for that.
    static bool NoMark(const Engine::Ref<Engine::Image>& valid, const Engine::Ref<Engine::Image>& invalid) {
        return !valid->gameObject().IsActiveSelf() && !invalid->gameObject().IsActiveSelf();
    }
    // Exactly one of the two marks is shown; true when it is the valid one.
    static bool MarkValid(const Engine::Ref<Engine::Image>& valid,
                          const Engine::Ref<Engine::Image>& invalid) {
        const bool v = valid->gameObject().IsActiveSelf(), i = invalid->gameObject().IsActiveSelf();
        // EXPECT_NE records the fault but lets the function go on. This matters when neither mark
        // shows: the returned false would satisfy an EXPECT_FALSE around the call, and only this
        // check fails the test.
        EXPECT_NE(v, i) << "one mark, not " << (v ? "both" : "none");
        return v;
    }
};

// The fields are filled one after another and the button is read in between, so it is clear which
// field holds it back. After that, fields that already passed are spoiled again to see the lock
// return.
TEST_F(AccountPanelsTest, RegistrationChecksDriveTheMarksAndTheRegisterButton) {
    Login()->m_RegisterButton->Press();
    auto* p = Register();
    ASSERT_TRUE(p->m_RegisterPanel->IsActiveSelf());
    EXPECT_TRUE(p->m_RegistrationForm->IsActiveSelf());
    EXPECT_FALSE(p->m_ConfirmationForm->IsActiveSelf());
    EXPECT_FALSE(p->m_RegisterButton->interactable);
    // Nothing typed yet: no field shows a verdict, though none passes.
    EXPECT_TRUE(NoMark(p->m_RegistrationPasswordValid, p->m_RegistrationPasswordInvalid));
    EXPECT_TRUE(NoMark(p->m_RegistrationConfirmValid, p->m_RegistrationConfirmInvalid));
    EXPECT_TRUE(NoMark(p->m_RegistrationEmailValid, p->m_RegistrationEmailInvalid));

    p->m_UsernameField->SetText("n");
    // "Secre" has no digit and is two characters shorter than "Secret1", which passes below, so
    // this is the failing side of the password rule.
    p->m_PasswordField->SetText("Secre");
    EXPECT_FALSE(MarkValid(p->m_RegistrationPasswordValid, p->m_RegistrationPasswordInvalid));
    // Judged as the password changes, the repetition still waits for its own typing.
    EXPECT_TRUE(NoMark(p->m_RegistrationConfirmValid, p->m_RegistrationConfirmInvalid));
    p->m_PasswordField->SetText("Secret1");
    EXPECT_TRUE(MarkValid(p->m_RegistrationPasswordValid, p->m_RegistrationPasswordInvalid));
    p->m_PasswordConfirmField->SetText("Secret1");
    EXPECT_TRUE(MarkValid(p->m_RegistrationConfirmValid, p->m_RegistrationConfirmInvalid));
    EXPECT_FALSE(p->m_RegisterButton->interactable); // the e-mail is still missing
    p->m_EmailField->SetText("n@example.com");
    EXPECT_TRUE(MarkValid(p->m_RegistrationEmailValid, p->m_RegistrationEmailInvalid));
    EXPECT_TRUE(p->m_RegisterButton->interactable); // the name may stay empty

    // A changed password re-checks the repetition that matched before.
    p->m_PasswordField->SetText("Secret2");
    // "Secret2" passes the password rule by itself, but the repetition still reads "Secret1". Its
    // mark must turn without anyone touching that field, or the button would stay open over two
    // different passwords.
    EXPECT_TRUE(MarkValid(p->m_RegistrationPasswordValid, p->m_RegistrationPasswordInvalid));
    EXPECT_FALSE(MarkValid(p->m_RegistrationConfirmValid, p->m_RegistrationConfirmInvalid));
    EXPECT_FALSE(p->m_RegisterButton->interactable);
    p->m_PasswordConfirmField->SetText("Secret2");
    EXPECT_TRUE(p->m_RegisterButton->interactable);
    // One field at a time is spoiled and then restored, which shows that each of the three can
    // lock the button alone. "secret2" differs from the accepted "Secret2" only in its capital,
    // and it also stops matching the repetition.
    for (auto& [field, broken] :
         std::vector<std::pair<Engine::TextInput*, std::string>>{{p->m_UsernameField.Get(), ""},
                                                                 {p->m_EmailField.Get(), "n@example"},
                                                                 {p->m_PasswordField.Get(), "secret2"}}) {
        // The text is copied before the field is overwritten. Putting it back must unlock the
        // button again, otherwise the next round would start from a locked form and prove nothing.
        const std::string kept = field->text();
        field->SetText(broken);
        EXPECT_FALSE(p->m_RegisterButton->interactable) << broken;
        field->SetText(kept);
        EXPECT_TRUE(p->m_RegisterButton->interactable) << kept;
    }
}

// Both forms of the panel are filled before closing, so the check covers the registration form
// that was already hidden as well as the confirmation form the user leaves from.
TEST_F(AccountPanelsTest, ClosingTheRegistrationEmptiesEverySecretAndReopeningStartsOver) {
    Login()->m_RegisterButton->Press();
    auto* p = Register();
    p->m_UsernameField->SetText("n");
    p->m_PasswordField->SetText("Secret1");
    p->m_PasswordConfirmField->SetText("Secret1");
    p->m_EmailField->SetText("n@example.com");
    p->m_NameField->SetText("N");
    // No registration was sent before this press: the confirmation form can be reached at any time
    // by someone who already has a code.
    p->m_ActivateButton->Press(); // the confirmation form with whatever its fields hold
    EXPECT_TRUE(p->m_ConfirmationForm->IsActiveSelf());
    EXPECT_FALSE(p->m_RegistrationForm->IsActiveSelf());
    p->m_ConfirmUsernameField->SetText("n");
    p->m_ConfirmPasswordField->SetText("Secret1");
    p->m_ConfirmTokenField->SetText("CODE");
    p->m_ConfirmCancelButton->Press();
    EXPECT_TRUE(LoginShown());
    EXPECT_FALSE(p->m_RegisterPanel->IsActiveSelf());
    // The confirmation form's user name is left out of this list because it is the one field
    // expected to keep its text, which is checked after the loop.
    for (auto* field : {p->m_UsernameField.Get(), p->m_PasswordField.Get(), p->m_PasswordConfirmField.Get(),
                        p->m_EmailField.Get(), p->m_NameField.Get(), p->m_ConfirmPasswordField.Get(),
                        p->m_ConfirmTokenField.Get()})
        EXPECT_EQ(field->text(), "") << field->gameObject().name();
    EXPECT_EQ(p->m_ConfirmUsernameField->text(), "n"); // not a secret: kept for the next try

    Login()->m_RegisterButton->Press();
    EXPECT_TRUE(p->m_RegistrationForm->IsActiveSelf());
    EXPECT_FALSE(p->m_ConfirmationForm->IsActiveSelf());
    EXPECT_FALSE(p->m_RegisterButton->interactable);
    // The locked button alone would not reveal a single stale flag, since one failing field is
    // enough to lock it. Joining the flags with || makes the check fail if any of the four
    // survived the closing.
    EXPECT_FALSE(p->m_ValidUsername || p->m_ValidPassword || p->m_ValidConfirmPassword || p->m_ValidEmail);
}

// The test fills the six fields across the recovery forms, cancels from the last form and opens
// the panel again. It then leaves from the other three views in turn, so the way back is tried
// from all four.
TEST_F(AccountPanelsTest, RecoveryOpensAtTheChoiceEveryTimeAndEmptiesItsSixFields) {
    Login()->m_ForgotPasswordButton->Press();
    auto* p = Credentials();
    ASSERT_TRUE(p->m_CredentialsPanel->IsActiveSelf());
    // The names of the active views are gathered into a list, so comparing it with a single name
    // also proves that the other three are hidden. It reads the panel afresh at each call and can
    // be reused after reopening.
    auto shown = [&] {
        std::vector<std::string> names;
        for (auto* v : {p->m_ChoicePanel.Get(), p->m_RemindUsernameForm.Get(), p->m_ResetPasswordForm.Get(),
                        p->m_NewPasswordForm.Get()})
            if (v->IsActiveSelf()) names.push_back(v->name());
        return names;
    };
    EXPECT_EQ(shown(), std::vector<std::string>{"ChoicePanel"});
    EXPECT_FALSE(p->m_NewSubmitButton->interactable);
    p->m_ChoiceResetPassword->Press();
    EXPECT_EQ(shown(), std::vector<std::string>{"ResetPasswordForm"});
    p->OpenNewPasswordForm();
    EXPECT_EQ(shown(), std::vector<std::string>{"NewPasswordForm"});
    EXPECT_TRUE(NoMark(p->m_NewPasswordValid, p->m_NewPasswordInvalid));
    EXPECT_TRUE(NoMark(p->m_NewConfirmValid, p->m_NewConfirmInvalid));

    p->m_NewPasswordField->SetText("Secret1");
    EXPECT_TRUE(MarkValid(p->m_NewPasswordValid, p->m_NewPasswordInvalid));
    p->m_NewConfirmPasswordField->SetText("Secret1");
    EXPECT_TRUE(p->m_NewSubmitButton->interactable);
    // "Secret9" has the same shape as the accepted "Secret1", so the verdict can only come from
    // the two texts being different.
    p->m_NewConfirmPasswordField->SetText("Secret9");
    EXPECT_FALSE(MarkValid(p->m_NewConfirmValid, p->m_NewConfirmInvalid));
    EXPECT_FALSE(p->m_NewSubmitButton->interactable);

    // The two new-password fields already hold text, so these four make up the six. A field left
    // empty here would pass the check after the closing without having been cleared.
    for (auto* f : {p->m_EmailField.Get(), p->m_ResetUsernameField.Get(), p->m_NewUsernameField.Get(),
                    p->m_NewTokenField.Get()})
        f->SetText("x");
    p->m_NewCancelButton->Press();
    EXPECT_TRUE(LoginShown());
    EXPECT_TRUE(
        std::any_of(log.begin(), log.end(), [](auto& l) { return l.find("Cancel") != std::string::npos; }));
    for (auto* f : {p->m_EmailField.Get(), p->m_NewConfirmPasswordField.Get(), p->m_NewPasswordField.Get(),
                    p->m_NewTokenField.Get(), p->m_NewUsernameField.Get(), p->m_ResetUsernameField.Get()})
        EXPECT_EQ(f->text(), "") << f->gameObject().name();
    // Two empty texts match on this form, but the empty password fails its own rule.
    EXPECT_TRUE(MarkValid(p->m_NewConfirmValid, p->m_NewConfirmInvalid));
    EXPECT_FALSE(p->m_NewSubmitButton->interactable);

    // The panel was left from the new-password form, so this opening shows that the last view is
    // not remembered.
    Login()->m_ForgotPasswordButton->Press();
    EXPECT_EQ(shown(), std::vector<std::string>{"ChoicePanel"});
    using Open = void (Zentrel::Framework::UI::CredentialsPanel::*)();
    // Each opening method is paired with the cancel button of the view it shows. The new-password
    // form is not in the table because its cancel button was pressed above.
    const std::pair<Open, Engine::Ref<Engine::Button>*> ways[] = {
        {&Zentrel::Framework::UI::CredentialsPanel::OpenChoicePanel, &p->m_ChoiceCancel},
        {&Zentrel::Framework::UI::CredentialsPanel::OpenRemindUsernameForm, &p->m_RemindCancelButton},
        {&Zentrel::Framework::UI::CredentialsPanel::OpenResetPasswordForm, &p->m_ResetCancelButton}};
    // The press on the login screen opens the panel at the choice, the method then switches the
    // view, and cancel must bring the login screen back before the next round can begin.
    for (auto [open, cancel] : ways) {
        Login()->m_ForgotPasswordButton->Press();
        (p->*open)();
        (*cancel)->Press();
        EXPECT_TRUE(LoginShown()) << (*cancel)->gameObject().name();
    }
}

TEST_F(AccountPanelsTest, AccountPasswordFormIsEmptyAtEveryOpeningAndNeedsAValidNewPassword) {
    // The menu is put up directly, because signing in cannot succeed with nothing answering on
    // this host.
    Menu()->EnableMainMenu();
    Menu()->m_AccountButton->Press();
    auto* p = Account();
    ASSERT_TRUE(p->m_AccountPanel->IsActiveSelf());
    EXPECT_FALSE(p->m_ChangePassword->interactable);
    p->m_CurrentPassword->SetText("Old1234");
    // The same text goes into both fields to keep the two verdicts apart: without a digit the new
    // password fails its rule, while the repetition passes because it matches.
    p->m_NewPassword->SetText("nodigitS");
    p->m_ConfirmPassword->SetText("nodigitS");
    EXPECT_FALSE(MarkValid(p->m_PasswordValid, p->m_PasswordInvalid));
    EXPECT_TRUE(MarkValid(p->m_ConfirmPasswordValid, p->m_ConfirmPasswordInvalid));
    EXPECT_FALSE(p->m_ChangePassword->interactable);
    p->m_NewPassword->SetText("Digit12");
    EXPECT_FALSE(p->m_ChangePassword->interactable); // the repetition no longer matches
    p->m_ConfirmPassword->SetText("Digit12");
    EXPECT_TRUE(p->m_ChangePassword->interactable);
    p->m_CancelButton->Press();
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(p->m_AccountPanel->IsActiveSelf());
    for (auto* f : {p->m_CurrentPassword.Get(), p->m_NewPassword.Get(), p->m_ConfirmPassword.Get()})
        EXPECT_EQ(f->text(), "") << "kept while hidden: " << f->gameObject().name();
    // Closing has already emptied the fields, so text is put back while the panel is hidden. Only
    // then does the next check show that opening empties them too.
    p->m_CurrentPassword->SetText("typed while hidden");

    // A leftover name stands in for an earlier user of the device. It has to be gone as soon as
    // the panel opens, since the failing fetch will bring nothing to replace it.
    p->m_Username->SetText("someone before");
    Menu()->m_AccountButton->Press();
    for (auto* f : {p->m_CurrentPassword.Get(), p->m_NewPassword.Get(), p->m_ConfirmPassword.Get()})
        EXPECT_EQ(f->text(), "");
    EXPECT_FALSE(p->m_ChangePassword->interactable);
    EXPECT_EQ(p->m_Username->text(), ""); // the fetch fails here: nobody else's name stays
    // Said, with a way to ask again, which asks again; closing leads back to the menu.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The log is emptied before the retry is pressed, so the request address found further
        // down was logged during this round and not left over from the one before.
        log.clear();
        if (attempt) AcceptPopUp();
        ASSERT_TRUE(WaitPopUp()) << attempt;
        // rfind with position 0 gives 0 only when the text begins with the headline and a line
        // break. The reason that follows is looked for separately, so the wording between them
        // stays free.
        EXPECT_EQ(PopUpText().rfind(LocalisationManager::T("ACCOUNT-LOAD-FAILED") + "\n", 0), 0u)
            << PopUpText();
        EXPECT_NE(PopUpText().find(LocalisationManager::T("ACCOUNT-SERVER-UNREACHABLE")), std::string::npos);
        EXPECT_EQ(PopUps::Instance()->acceptButtonText->text(), LocalisationManager::T("RETRY"));
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](auto& l) {
            return l.find("/api/v2/account/info/") != std::string::npos;
        })) << "asked again";
        EXPECT_EQ(p->m_Username->text(), "");
    }
    ClosePopUp();
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(p->m_AccountPanel->IsActiveSelf());
    EXPECT_EQ(PopUps::currentMessage(), nullptr);
}

} // namespace

namespace {

// Sending a form that is not ready yet (Enter, or a press on its locked button) shows every
// field's verdict, typed in or not; the next opening starts without marks again.
TEST_F(AccountPanelsTest, ASubmitTriedTooEarlyShowsEveryVerdict) {
    Login()->m_RegisterButton->Press();
    auto* p = Register();
    // Only the password is filled in, so the early submit has to produce both kinds of verdict:
    // valid for the password, invalid for the empty repetition and the empty e-mail.
    p->m_PasswordField->SetText("Secret1");
    EXPECT_TRUE(NoMark(p->m_RegistrationEmailValid, p->m_RegistrationEmailInvalid));
    // Keys are placed in the engine's input state and take effect in the Step that follows, so the
    // marks may only be read after it.
    Engine::Input::Current().keysPressed = {Engine::Key::Enter};
    engine->Step();
    EXPECT_TRUE(MarkValid(p->m_RegistrationPasswordValid, p->m_RegistrationPasswordInvalid));
    EXPECT_FALSE(MarkValid(p->m_RegistrationConfirmValid, p->m_RegistrationConfirmInvalid));
    EXPECT_FALSE(MarkValid(p->m_RegistrationEmailValid, p->m_RegistrationEmailInvalid));
    EXPECT_TRUE(p->m_RegisterPanel->IsActiveSelf()) << "nothing was sent";
    p->m_CancelButton->Press();
    Login()->m_RegisterButton->Press();
    // The early submit had forced this mark on. It must be off again at the next opening, or the
    // user would meet a verdict on a field not yet typed in.
    EXPECT_TRUE(NoMark(p->m_RegistrationEmailValid, p->m_RegistrationEmailInvalid));

    // The password change of the account panel, by a press on its locked button.
    Menu()->EnableMainMenu();
    Menu()->m_AccountButton->Press();
    auto* a = Account();
    EXPECT_TRUE(NoMark(a->m_PasswordValid, a->m_PasswordInvalid));
    // The button is locked because the fields are empty. The press must still bring out the
    // verdicts, and the empty new password counts as invalid.
    a->m_ChangePassword->Press();
    EXPECT_FALSE(MarkValid(a->m_PasswordValid, a->m_PasswordInvalid));
}

// On a desktop keyboard: Tab walks the sign-in fields, Enter sends the form, Escape closes the
// message it brings and goes back from every panel.
TEST_F(AccountPanelsTest, KeyboardFillsSendsAndGoesBackInEveryPanel) {
    // One call is one frame: the typed text and the pressed keys are set together and a single
    // Step consumes them.
    auto keys = [&](std::vector<Engine::Key> pressed, const std::string& typed = "") {
        Engine::Input::Current().textEntered = typed;
        Engine::Input::Current().keysPressed = std::move(pressed);
        engine->Step();
    };
    keys({Engine::Key::Tab}, "");
    keys({Engine::Key::Tab}, "demo");
    keys({Engine::Key::BackTab}, "secret");
    // "demo" and "-user" both land in the user name with a visit to the password between them. The
    // result "demo-user" shows that coming back to a field adds to its text and does not replace
    // it.
    keys({Engine::Key::Tab}, "-user");
    EXPECT_EQ(Login()->m_UsernameField->text(), "demo-user");
    EXPECT_EQ(Login()->m_PasswordField->text(), "secret");
    keys({Engine::Key::Enter});
    EXPECT_FALSE(Login()->m_LoginButton->interactable) << "sent";
    ASSERT_TRUE(WaitPopUp()); // nothing answers on this port
    // With a message over the login screen, Escape closes the message only.
    keys({Engine::Key::Escape});
    EXPECT_EQ(PopUps::currentMessage(), nullptr);
    EXPECT_TRUE(LoginShown());

    using Open = std::function<void()>;
    // Each entry sets out from the login screen and may take more than one press. The label names
    // the panel in a failure, since the checks in the loop are shared.
    const std::pair<const char*, Open> fromLogin[] = {
        {"registration", [&] { Login()->m_RegisterButton->Press(); }},
        {"confirmation",
         [&] {
             Login()->m_RegisterButton->Press();
             Register()->m_ActivateButton->Press();
         }},
        {"recovery choice", [&] { Login()->m_ForgotPasswordButton->Press(); }},
        {"user-name reminder",
         [&] {
             Login()->m_ForgotPasswordButton->Press();
             Credentials()->m_ChoiceRemindUsername->Press();
         }},
    };
    for (const auto& [what, open] : fromLogin) {
        open();
        engine->Step();
        // Without this check a panel that never opened would pass, because the login screen would
        // simply have stayed up.
        EXPECT_FALSE(LoginShown()) << what;
        keys({Engine::Key::Escape});
        EXPECT_TRUE(LoginShown()) << what;
    }

    Menu()->EnableMainMenu();
    auto* menu = Menu();
    // The buttons are held by pointer to the menu's own references, and each panel brings its own
    // test for being open. In m_SettingsPanel->m_SettingsPanel the first is the panel component,
    // the second the object it switches on and off.
    const std::tuple<const char*, Engine::Ref<Engine::Button>*, std::function<bool()>> fromMenu[] = {
        {"settings", &menu->m_SettingsButton,
         [&] { return menu->m_SettingsPanel->m_SettingsPanel->IsActiveSelf(); }},
        {"coupons", &menu->m_OpenCouponsButton,
         [&] { return menu->m_CouponsPanel->m_CouponsPanel->IsActiveSelf(); }},
        {"account", &menu->m_AccountButton,
         [&] { return menu->m_AccountPanel->m_AccountPanel->IsActiveSelf(); }}};
    for (const auto& [what, button, shown] : fromMenu) {
        (*button)->Press();
        engine->Step();
        EXPECT_TRUE(shown()) << what;
        keys({Engine::Key::Escape});
        EXPECT_FALSE(shown()) << what;
        EXPECT_TRUE(MenuShown()) << what;
    }
    // The account's fetch fails here, and its message is what Escape closes first.
    menu->m_AccountButton->Press();
    // The wait lets the message come up before Escape is pressed. That one key press then has to
    // take down both the message and the account panel behind it.
    ASSERT_TRUE(WaitPopUp());
    keys({Engine::Key::Escape});
    EXPECT_EQ(PopUps::currentMessage(), nullptr);
    EXPECT_FALSE(menu->m_AccountPanel->m_AccountPanel->IsActiveSelf());
}

} // namespace
