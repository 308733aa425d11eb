// The account roads end to end on the headless engine against the demo backend over loopback:
// registration and confirmation, recovery, password change and deletion; and the answers that
// are no account error at all, from a server that answers as the test says.
#include "AppOnBackend.h"
#include "LoopbackServer.h"
#include "core/PasswordProtector.h"

#include <gtest/gtest.h>

namespace {

using Engine::PreferenceStore;
using Vextan::Localisation::LocalisationManager;
using ZentrelTest::PumpUntil;

// The backend has this account from the start, so the recovery and password tests need not
// register one first.
constexpr const char* kDemoUser = "demo";
constexpr const char* kDemoPassword = "demo-pass-2026";

// Adds the steps that several account tests share to the fixture that runs the app against a
// server. The helpers work on whatever panel is current and leave opening it, sending and waiting
// for the outcome to the test, except OpenAccount, which also waits for the data.
class AccountFlowsTest : public ZentrelTest::AppOnBackend {
protected:
    // Puts the same password into both fields, so the two always match, and uses a fixed display
    // name. It only fills the form; the caller opens the panel before and presses the button
    // after.
    void FillRegistration(const std::string& user, const std::string& password, const std::string& email) {
        auto* p = Register();
        p->m_UsernameField->SetText(user);
        p->m_PasswordField->SetText(password);
        p->m_PasswordConfirmField->SetText(password);
        p->m_EmailField->SetText(email);
        p->m_NameField->SetText("Eleni");
    }
    // True only while all three buttons are disabled. A false result therefore means that at least
    // one is back, not that each of them is.
    bool RegistrationLocked() {
        auto* p = Register();
        return !p->m_RegisterButton->interactable && !p->m_CancelButton->interactable &&
               !p->m_ActivateButton->interactable;
    }
    void OpenAccount() {
        Menu()->m_AccountButton->Press();
        // The panel can be open before its data is there, so a user name that is no longer empty
        // is the sign that the account has arrived.
        ASSERT_TRUE(PumpUntil([&] { return Account()->m_Username->text() != ""; }));
    }
};

TEST_F(AccountFlowsTest, RegisterConfirmWithTheMailedCodeAndLandSignedIn) {
    StartBackend();
    StartApp();
    Login()->m_RegisterButton->Press();
    FillRegistration("eleni", "Kalimera7", "eleni@example.com");
    auto* p = Register();
    ASSERT_TRUE(p->m_RegisterButton->interactable);
    p->m_RegisterButton->Press();
    // Checked straight after the press, before the engine runs again: the lock must not wait for
    // the answer, or a second press could send the form twice.
    EXPECT_TRUE(RegistrationLocked());
    EXPECT_TRUE(Loading());
    ASSERT_TRUE(PumpUntil([&] { return p->m_ConfirmationForm->IsActiveSelf(); }));
    EXPECT_FALSE(Loading());
    EXPECT_FALSE(p->m_RegistrationForm->IsActiveSelf());
    // The confirmation form takes over the name and password just typed, so the user has only the
    // code to enter.
    EXPECT_EQ(p->m_ConfirmUsernameField->text(), "eleni");
    EXPECT_EQ(p->m_ConfirmPasswordField->text(), "Kalimera7");
    EXPECT_FALSE(PreferenceStore::HasKey("Autologin")); // nothing stored before the confirmation

    auto code = CodeFor("eleni", "confirm");
    // Stops the test when no mail with a code was found, because the next step dereferences the
    // result.
    ASSERT_TRUE(code);
    p->m_ConfirmTokenField->SetText(*code);
    p->m_ConfirmButton->Press();
    // The confirmation form locks its own buttons at once, just as the registration form did.
    EXPECT_FALSE(p->m_ConfirmButton->interactable);
    EXPECT_FALSE(p->m_ConfirmCancelButton->interactable);
    // Confirmed, stored, then the login panel signs in by itself and the menu appears.
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30));
    EXPECT_EQ(PreferenceStore::GetInt("Autologin"), 1);
    EXPECT_EQ(PreferenceStore::GetString("Username"), "eleni");
    // Two checks that belong together: the stored value is in protected form, and StoredPassword()
    // still gives back what was typed, which the automatic sign-in depends on.
    EXPECT_TRUE(Zentrel::Framework::PasswordProtector::IsProtected(PreferenceStore::GetString("Password")));
    EXPECT_EQ(StoredPassword(), "Kalimera7");
    ASSERT_TRUE(WaitPopUp());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("MENU-HINT"));
    ClosePopUp();
    // Runs after the whole flow, so registering, confirming, storing and signing in have all had
    // their chance to leave the password or the code behind.
    ExpectNowhere("Kalimera7");
    ExpectNowhere(*code);

    OpenAccount();
    EXPECT_EQ(Account()->m_Username->text(), "eleni");
    // A newly registered account starts without points, while its level text is filled from the
    // beginning.
    EXPECT_EQ(Account()->m_Points->text(), "points: 0");
    EXPECT_FALSE(Account()->m_Level->text().empty());
}

TEST_F(AccountFlowsTest, BackendFieldErrorsShowAsLinesAndTheFormComesBackAsTyped) {
    StartBackend();
    StartApp();
    // The backend answers in English; a Greek user reads its known messages in Greek.
    LocalisationManager::LoadDicionary("Localisation/", "el-GR");
    Login()->m_RegisterButton->Press();
    // Passes the app's checks; the backend refuses the name's characters and the taken address.
    FillRegistration("not a name", "Kalimera7", "demo@zentrel.test");
    Register()->m_RegisterButton->Press();
    ASSERT_TRUE(WaitPopUp());
    EXPECT_FALSE(Loading());
    // The form stays locked while the message is open. Closing the pop-up, not the arrival of the
    // answer, is what releases it.
    EXPECT_TRUE(RegistrationLocked());
    const std::string text = PopUpText();
    // The comparison is exact: the heading, a line break and one line about the name. Nothing
    // about the address appears, although it is taken as well.
    EXPECT_EQ(text, LocalisationManager::T("SERVER-REGISTRATION-FAILED") + "\n" +
                        LocalisationManager::T("SERVER-USERNAME-CHARACTERS"));
    EXPECT_EQ(text.find("username"), std::string::npos) << "field names are not shown: " << text;
    ClosePopUp();
    EXPECT_FALSE(RegistrationLocked());
    EXPECT_TRUE(Register()->m_RegistrationForm->IsActiveSelf());
    EXPECT_EQ(Register()->m_UsernameField->text(), "not a name");

    // Corrected and sent again; then a wrong confirmation code gets the backend's words.
    Register()->m_UsernameField->SetText("eleni");
    Register()->m_EmailField->SetText("eleni@example.com");
    // Only the name and the address were replaced. The password fields still hold the first
    // attempt's text, so this press also shows that the failure did not empty them.
    Register()->m_RegisterButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return Register()->m_ConfirmationForm->IsActiveSelf(); }));
    Register()->m_ConfirmTokenField->SetText("WRONGCODE1");
    Register()->m_ConfirmButton->Press();
    ASSERT_TRUE(WaitPopUp());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("SERVER-CONFIRMATION-FAILED") + "\n" +
                               LocalisationManager::T("SERVER-CONFIRMATION-CODE-INVALID"));
    // The expected text above comes from T() too and would match in any language. A word in Greek
    // proves that the message really is in the chosen one.
    EXPECT_NE(PopUpText().find("επιβεβαίωσης"), std::string::npos) << PopUpText();
    ClosePopUp();
    EXPECT_TRUE(Register()->m_ConfirmButton->interactable);
    EXPECT_TRUE(Register()->m_ConfirmCancelButton->interactable);
    // A wrong code leaves the user on the confirmation form and must not lead to a sign-in.
    EXPECT_FALSE(MenuShown());
}

TEST_F(AccountFlowsTest, ReminderResetAndNewPasswordThenSignInWithIt) {
    StartBackend();
    StartApp();
    auto* p = Credentials();
    Login()->m_ForgotPasswordButton->Press();
    p->m_ChoiceRemindUsername->Press();
    p->m_EmailField->SetText("demo@zentrel.test");
    p->m_RemindSubmitButton->Press();
    // Locked from the press on, before any answer can have arrived.
    EXPECT_FALSE(p->m_RemindSubmitButton->interactable);
    ASSERT_TRUE(PumpUntil([&] { return LoginShown(); }));
    ASSERT_TRUE(WaitPopUp()); // told, back at the sign-in
    EXPECT_EQ(PopUpText(), LocalisationManager::T("USERNAME-REMINDER-SENT"));
    ClosePopUp();
    // Must hold before the last mail is read, as back() on an empty list is undefined.
    ASSERT_FALSE(backend->Outbox().empty());
    EXPECT_EQ(backend->Outbox().back().kind, "remind");
    EXPECT_EQ(backend->Outbox().back().to, "demo@zentrel.test");
    // The address is cleared once the reminder has gone out, so the form is empty the next time it
    // is opened.
    EXPECT_EQ(p->m_EmailField->text(), "");

    Login()->m_ForgotPasswordButton->Press();
    // Opening the panel again starts at the choice and not at the reminder form that was used
    // last.
    EXPECT_TRUE(p->m_ChoicePanel->IsActiveSelf());
    p->m_ChoiceResetPassword->Press();
    p->m_ResetUsernameField->SetText(kDemoUser);
    p->m_ResetSubmitButton->Press();
    EXPECT_FALSE(p->m_ResetSubmitButton->interactable);
    ASSERT_TRUE(PumpUntil([&] { return p->m_NewPasswordForm->IsActiveSelf(); }));
    // The name moves on to the new-password form, while the form it was typed in is emptied and
    // its button released for a later visit.
    EXPECT_EQ(p->m_NewUsernameField->text(), kDemoUser);
    EXPECT_EQ(p->m_ResetUsernameField->text(), "");
    EXPECT_TRUE(p->m_ResetSubmitButton->interactable);

    auto code = CodeFor(kDemoUser, "reset");
    ASSERT_TRUE(code);
    p->m_NewPasswordField->SetText("Kainourgio9");
    p->m_NewConfirmPasswordField->SetText("Kainourgio9");
    p->m_NewTokenField->SetText(*code);
    // By now both password fields agree and the code is filled in, so the form has to accept being
    // sent.
    ASSERT_TRUE(p->m_NewSubmitButton->interactable);
    p->m_NewSubmitButton->Press();
    // No sign-in by hand in between: the new password is stored and the login panel uses it, hence
    // the longer limit for several requests in a row.
    ASSERT_TRUE(PumpUntil([&] { return MenuShown(); }, 30)); // signed in with the new password at once
    EXPECT_EQ(StoredPassword(), "Kainourgio9");
    EXPECT_EQ(PreferenceStore::GetString("Username"), kDemoUser);
    ExpectNowhere("Kainourgio9");
}

TEST_F(AccountFlowsTest, ChangedPasswordIsStoredSoTheNextAutomaticSignInWorks) {
    StartBackend();
    StartApp();
    SignedIn(kDemoUser, kDemoPassword);
    OpenAccount();
    auto* p = Account();
    EXPECT_EQ(p->m_Username->text(), kDemoUser);
    // A wrong current password is said; closing the message gives the button back, the texts
    // stay, nothing is stored.
    p->m_CurrentPassword->SetText("wrong-one");
    p->m_NewPassword->SetText("Allagi2026");
    p->m_ConfirmPassword->SetText("Allagi2026");
    p->m_ChangePassword->Press();
    EXPECT_FALSE(p->m_ChangePassword->interactable);
    ASSERT_TRUE(WaitPopUp());
    EXPECT_NE(PopUpText().find(LocalisationManager::T("SERVER-CURRENT-PASSWORD-WRONG")), std::string::npos)
        << PopUpText();
    // The answer is already here, yet the button stays locked until the message is closed.
    EXPECT_FALSE(p->m_ChangePassword->interactable);
    ClosePopUp();
    EXPECT_TRUE(p->m_ChangePassword->interactable);
    EXPECT_EQ(p->m_NewPassword->text(), "Allagi2026");
    // The refused attempt must not touch the stored password, or the next automatic sign-in would
    // use one the backend does not know.
    EXPECT_EQ(StoredPassword(), kDemoPassword);

    // Changed: said so, the form empty and without a mark.
    p->m_CurrentPassword->SetText(kDemoPassword);
    // Only the current password was typed again. The new one and its confirmation are still there
    // from the refused attempt.
    p->m_ChangePassword->Press();
    ASSERT_TRUE(WaitPopUp());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("PASSWORD-CHANGED"));
    ClosePopUp();
    EXPECT_EQ(p->m_NewPassword->text(), "");
    EXPECT_EQ(p->m_CurrentPassword->text(), "");
    // Neither the valid nor the invalid marks may remain: an emptied form has nothing to judge.
    // Get() turns the differing handles into plain pointers, so one list can hold them.
    for (auto* mark : {p->m_PasswordValid.Get(), p->m_PasswordInvalid.Get(), p->m_ConfirmPasswordValid.Get(),
                       p->m_ConfirmPasswordInvalid.Get()})
        EXPECT_FALSE(mark->gameObject().IsActiveSelf()) << mark->gameObject().name();
    // Unlike after the refusal, closing the message does not bring the button back, because the
    // form is now empty.
    EXPECT_FALSE(p->m_ChangePassword->interactable);
    EXPECT_EQ(StoredPassword(), "Allagi2026");
    ExpectNowhere("Allagi2026");

    // Back from the scanner: the new menu signs in by itself with the stored new password.
    log.clear();
    // The log was emptied just before, so from here on it holds only what the reloaded scene
    // writes.
    LoadMain();
    // Waits for the menu and its hint together, since the pop-up need not be there the moment the
    // menu is shown.
    ASSERT_TRUE(PumpUntil([&] { return MenuShown() && PopUps::currentMessage() != nullptr; }, 30));
    EXPECT_EQ(PopUpText(), LocalisationManager::T("MENU-HINT"));
}

TEST_F(AccountFlowsTest, DeletionAsksFirstThenSignsOutForGoodAndTheAccountIsGone) {
    StartBackend();
    StartApp();
    // A fresh account, so the demo one stays for other tests' seeds.
    Login()->m_RegisterButton->Press();
    FillRegistration("nikos", "Diagrafi1", "nikos@example.com");
    Register()->m_RegisterButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return Register()->m_ConfirmationForm->IsActiveSelf(); }));
    // The code is taken from the mail the backend has just recorded for this user, and it must be
    // read after the confirmation form has appeared.
    Register()->m_ConfirmTokenField->SetText(*CodeFor("nikos", "confirm"));
    Register()->m_ConfirmButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return MenuShown() && PopUps::currentMessage() != nullptr; }, 30));
    // The menu hint has to go first, or the deletion question would not be the message read below.
    ClosePopUp();
    OpenAccount();

    Account()->m_DeleteAccountButton->Press();
    ASSERT_TRUE(WaitPopUp());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("DELETE-ACCOUNT-CONFIRM"));
    // Both buttons mark this as a question. Accepting and closing must be told apart, as only one
    // of them deletes.
    EXPECT_TRUE(AcceptShown());
    EXPECT_TRUE(CloseShown());
    ClosePopUp(); // closing deletes nothing
    // Leaves time for a deletion request that closing might have sent by mistake, before checking
    // that the account is still open and the automatic sign-in still set.
    engine->RunFor(0.2);
    EXPECT_TRUE(Account()->m_AccountPanel->IsActiveSelf());
    EXPECT_EQ(PreferenceStore::GetInt("Autologin"), 1);

    Account()->m_DeleteAccountButton->Press();
    ASSERT_TRUE(WaitPopUp());
    AcceptPopUp();
    ASSERT_TRUE(PumpUntil([&] { return LoginShown() && PopUps::currentMessage() != nullptr; }));
    EXPECT_EQ(PopUpText(), LocalisationManager::T("ACCOUNT-DELETE-SUCCESSFUL"));
    // All three stored values have to go. With any automatic sign-in left, the login panel would
    // try an account that no longer exists.
    EXPECT_FALSE(PreferenceStore::HasKey("Autologin"));
    EXPECT_FALSE(PreferenceStore::HasKey("Password"));
    EXPECT_FALSE(PreferenceStore::HasKey("Username"));
    EXPECT_TRUE(Login()->m_LoginButton->interactable);
    ClosePopUp();

    // Empty preferences alone would only show a sign-out. Trying the old name and password shows
    // that the backend no longer accepts them either.
    SignInByHand("nikos", "Diagrafi1");
    ASSERT_TRUE(WaitPopUp());
    EXPECT_NE(PopUpText(), LocalisationManager::T("MENU-HINT"));
    ClosePopUp();
    EXPECT_FALSE(MenuShown());
    EXPECT_TRUE(Login()->m_LoginButton->interactable);
}

// Answers that carry no account error: each still gives readable words, and closing the
// pop-up gives every locked form back.
TEST_F(AccountFlowsTest, AnswersThatAreNoAccountErrorStillEndWithAnUnlockedForm) {
    struct Body {
        const char* label;
        ZentrelTest::Reply reply;
        bool refused; // no server at all
    };
    // Four different ways to fail: no body at all, a page of markup, readable JSON with a message,
    // and no connection. Each is tried against each of the five forms below, which makes twenty
    // rounds.
    const Body bodies[] = {
        {"empty 500", {500, ""}, false},
        {"HTML 502", {502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html"}, false},
        {"plain 401",
         {401, R"({"Code":401,"Message":"The access token is missing.","Tag":"invalid_token"})"},
         false},
        {"connection refused", {}, true},
    };
    for (const auto& body : bodies) {
        ZentrelTest::LoopbackServer server;
        server.SetResponder([&](const ZentrelTest::RecordedRequest&) { return body.reply; });
        // Has to be set before StartApp(), which is what picks it up. In the refused case the
        // loopback server still exists, but the app is pointed at a closed port instead.
        host = body.refused ? "http://127.0.0.1:" + std::to_string(ZentrelTest::LoopbackServer::ClosedPort())
                            : server.host();
        StartApp();
        // Describes one form by how to open and send it and by how to tell that it is free again,
        // so the same checks can run for all five.
        struct Form {
            const char* name;
            std::function<void()> send;
            std::function<bool()> unlocked;
            bool direct; // errors come as they are, with no token rule in between
        };
        // These pointers belong to the app just started and are captured by the forms' callbacks,
        // so they are fetched again for each body and not used after the engine is reset.
        auto* r = Register();
        auto* c = Credentials();
        const Form forms[] = {
            {"registration",
             [&] {
                 Login()->m_RegisterButton->Press();
                 FillRegistration("eleni", "Kalimera7", "eleni@example.com");
                 r->m_RegisterButton->Press();
             },
             [&] { return !RegistrationLocked(); }, false},
            {"confirmation",
             [&] {
                 // Reaches the confirmation form through the activate button, without a
                 // registration before it, and sends it with whatever the fields hold.
                 Login()->m_RegisterButton->Press();
                 r->m_ActivateButton->Press();
                 r->m_ConfirmButton->Press();
             },
             [&] { return r->m_ConfirmButton->interactable && r->m_ConfirmCancelButton->interactable; },
             false},
            {"reminder",
             [&] {
                 Login()->m_ForgotPasswordButton->Press();
                 c->m_ChoiceRemindUsername->Press();
                 c->m_RemindSubmitButton->Press();
             },
             [&] { return c->m_RemindSubmitButton->interactable && c->m_RemindCancelButton->interactable; },
             true},
            {"reset",
             [&] {
                 Login()->m_ForgotPasswordButton->Press();
                 c->m_ChoiceResetPassword->Press();
                 c->m_ResetSubmitButton->Press();
             },
             [&] { return c->m_ResetSubmitButton->interactable && c->m_ResetCancelButton->interactable; },
             true},
            {"new password",
             [&] {
                 Login()->m_ForgotPasswordButton->Press();
                 // Opened directly, because the usual way leads through a successful reset and
                 // none of these servers gives one.
                 c->OpenNewPasswordForm();
                 c->m_NewPasswordField->SetText("Kalimera7");
                 c->m_NewConfirmPasswordField->SetText("Kalimera7");
                 c->m_NewSubmitButton->Press();
             },
             [&] { return c->m_NewSubmitButton->interactable && c->m_NewCancelButton->interactable; }, false},
        };
        for (const auto& form : forms) {
            // Adds the body and the form to any failure message, since the checks below are the
            // same lines in every round.
            SCOPED_TRACE(std::string(body.label) + ", " + form.name);
            form.send();
            // Without this check a form that never locked would pass the final one, and a form
            // that sent nothing would go unnoticed.
            ASSERT_FALSE(form.unlocked());
            ASSERT_TRUE(WaitPopUp());
            const std::string text = PopUpText();
            EXPECT_FALSE(text.empty());
            // Where a heading and a detail are joined by a line break, an empty heading would
            // leave the break in front.
            EXPECT_NE(text.front(), '\n');
            EXPECT_EQ(text.find("_NO_KEY_"), std::string::npos) << text;
            EXPECT_EQ(text.find('<'), std::string::npos) << "no markup of an error page: " << text;
            // Picks the expected words. No connection gives the unreachable text on all five
            // forms. The 401 gives the server's own message on the two direct forms, reminder and
            // reset, and the general text on the other three. The 500 and the 502 give the general
            // text everywhere.
            if (body.refused) {
                EXPECT_EQ(text, LocalisationManager::T("ACCOUNT-SERVER-UNREACHABLE"));
            } else if (body.reply.status == 401 && form.direct) {
                EXPECT_EQ(text, "The access token is missing.");
            } else {
                EXPECT_EQ(text, LocalisationManager::T("ACCOUNT-REQUEST-FAILED"));
            }
            EXPECT_FALSE(Loading());
            // The busy sign is already gone, but the form must stay locked for as long as the
            // message is open.
            EXPECT_FALSE(form.unlocked());
            ClosePopUp();
            EXPECT_TRUE(form.unlocked());
            // One failure, one message: a second pop-up waiting behind the first would show here
            // and would also be read as the next form's answer.
            EXPECT_TRUE(PopUps::messagesQueue().empty());
            // Each form is reached from a button on the login panel, so that panel has to be back
            // before the next round.
            Menu()->EnableLogin();
        }
        // The engine goes before the loopback server of this round leaves its scope, so the app's
        // connections are closed first and the next round starts a new app.
        engine.reset();
    }
}

} // namespace
