/*
 * Shows the account's figures and sends changes of password and deletions, whose answers arrive
 * through callbacks. Those callbacks hold an Engine::Ref to the panel and test it, since the panel
 * may be gone by then. Edits of the two new-password fields flow through ValidPassword or
 * ValidConfirmPassword, which set the marks and the validity flags, into ValidateCredentials,
 * which derives the button's state from both flags. m_ChangeBusy overrides that while a change is
 * in progress, so it must be cleared before the form is validated again.
 */
#include "ui/panels/AccountPanel.h"

#include "core/MessageType.h"
#include "engine/core/MessageBus.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/panels/AccountErrorText.h"
#include "ui/panels/FieldIndicator.h"
#include "ui/panels/FieldRules.h"
#include "ui/panels/FieldWatch.h"
#include "ui/panels/FormFields.h"
#include "ui/panels/StoredCredentials.h"
#include "ui/widgets/PopUpMessage.h"

#include <fmt/format.h>

namespace Zentrel::Framework::UI {

using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;

namespace {

// The dictionary's format with the figure in; a format without "{0}" shows as it stands.
std::string PointsText(std::int32_t points) {
    const std::string format = LocalisationManager::T("ACCOUNT-POINTS");
    // The format is only known at run time: "{0} points" with 250 gives "250 points", while a
    // malformed one throws and is shown raw.
    try {
        return fmt::format(fmt::runtime(format), points);
    } catch (const fmt::format_error&) {
        return format;
    }
}

} // namespace

void AccountPanel::Awake() {
    MenuPanel::Awake();
    m_FieldWatch.Watch(m_NewPassword, [this](const std::string& text) { ValidPassword(text); });
    m_FieldWatch.Watch(m_ConfirmPassword, [this](const std::string& text) { ValidConfirmPassword(text); });
    Wire(m_ChangePassword, [this] { ChangePassword(); });
    if (m_ChangePassword) {
        // Both validity flags begin false, so the button begins locked; ValidateCredentials
        // unlocks it.
        m_ChangePassword->interactable = false;
        m_Refused = m_ChangePassword->onPressRefused.Listen([this] {
            // During a request the lock says nothing about the texts, so a press then marks
            // nothing.
            if (m_ChangeBusy) return;
            m_FieldWatch.Tried();
            // One call refreshes the marks of both fields, because ValidPassword goes on to the
            // confirmation.
            ValidPassword(FormFields::TextOf(m_NewPassword));
        });
    }
    Wire(m_DeleteAccountButton, [this] { DeleteAccount(); });
}

void AccountPanel::OnEnablePanel() {
    StartPasswordFormOver();
    FetchAccount();
}

void AccountPanel::FetchAccount() {
    // A fetch that fails must not leave the figures of whoever used the panel before.
    FormFields::Show(m_Username, "");
    FormFields::Show(m_Points, "");
    FormFields::Show(m_Level, "");
    Engine::Ref<AccountPanel> self = this;
    RestManager::GetAccount(
        [self](const Data::Account& account) {
            if (!self) return;
            FormFields::Show(self->m_Username, account.username);
            FormFields::Show(self->m_Points, PointsText(account.achievementPoints));
            FormFields::Show(self->m_Level, account.level);
        },
        [self](const RestUtil::RestCallError& error) {
            // The user may have left before the answer came. A pop-up would then interrupt another
            // view, and closing it would send the user to the main menu.
            if (!self || !self->m_AccountPanel || !self->m_AccountPanel->IsActiveSelf()) return;
            // Said, with a way to ask again; closing leads back to the menu rather than leaving an
            // empty panel.
            std::make_shared<PopUpMessage>(
                LocalisationManager::T("ACCOUNT-LOAD-FAILED") + "\n" + AccountErrorText::From(error),
                LocalisationManager::T("RETRY"),
                [self] {
                    if (self) self->DisablePanel();
                    Engine::MessageBus::Instance().Post(MessageType::MenuMain);
                },
                [self] {
                    if (self) self->FetchAccount();
                })
                ->ShowMessage();
        });
}

void AccountPanel::OnDisablePanel() {
    // Passwords do not wait in a hidden form until the next opening.
    StartPasswordFormOver();
}

void AccountPanel::StartPasswordFormOver() {
    // Forgotten first: emptying the fields is no typing, and leaves no marks.
    m_FieldWatch.Forget();
    FormFields::Empty(m_CurrentPassword);
    FormFields::Empty(m_NewPassword);
    FormFields::Empty(m_ConfirmPassword);
    // Called directly, so that flags, marks and button match the emptied fields without counting
    // on the watchers to be told.
    ValidPassword(FormFields::TextOf(m_NewPassword));
}

void AccountPanel::ValidPassword(const std::string& password) {
    const bool valid = FieldRules::ValidPassword(password);
    FieldIndicator::Show(m_PasswordValid, m_PasswordInvalid, valid, m_FieldWatch.Judged(m_NewPassword));
    // The confirmation is judged against the new password, so editing one can change the verdict
    // on the other. This call still sees the old m_ValidPassword; the ValidateCredentials at the
    // end settles the button with both flags current.
    ValidConfirmPassword(FormFields::TextOf(m_ConfirmPassword));
    m_ValidPassword = valid;
    ValidateCredentials();
}

void AccountPanel::ValidConfirmPassword(const std::string& confirmPassword) {
    const bool valid = FieldRules::ValidConfirmPassword(confirmPassword, FormFields::TextOf(m_NewPassword));
    FieldIndicator::Show(m_ConfirmPasswordValid, m_ConfirmPasswordInvalid, valid,
                         m_FieldWatch.Judged(m_ConfirmPassword));
    m_ValidConfirmPassword = valid;
    ValidateCredentials();
}

void AccountPanel::ValidateCredentials() {
    // Typing is still judged during a request, but must not unlock the button and let a second
    // change out.
    if (m_ChangeBusy) return;
    FormFields::SetInteractable(m_ChangePassword, m_ValidPassword && m_ValidConfirmPassword);
}

void AccountPanel::ChangePassword() {
    m_ChangeBusy = true;
    FormFields::SetInteractable(m_ChangePassword, false);
    // Copied now, because closing the panel empties the field, perhaps before the answer, and the
    // success callback needs the text that was sent.
    const std::string newPassword = FormFields::TextOf(m_NewPassword);
    Engine::Ref<AccountPanel> self = this;
    RestManager::ChangePassword(
        FormFields::TextOf(m_CurrentPassword), newPassword,
        [self, newPassword] {
            // The next automatic sign-in must send the password the backend now expects.
            StoredCredentials::ReplacePassword(newPassword);
            std::make_shared<PopUpMessage>(LocalisationManager::T("PASSWORD-CHANGED"))->ShowMessage();
            // Storing the password and telling the user do not depend on the panel; only resetting
            // the form does.
            if (!self) return;
            // Left set, this would make ValidateCredentials return early from then on, and the
            // button would stay locked.
            self->m_ChangeBusy = false;
            self->StartPasswordFormOver();
        },
        [self](const RestUtil::RestCallError& error) {
            // What was typed stays, to be corrected; the button comes back with the message closed.
            std::make_shared<PopUpMessage>(AccountErrorText::From(error), [self] {
                if (!self) return;
                self->m_ChangeBusy = false;
                // The flags kept following the fields during the request, so the button now
                // reflects whatever the texts have become.
                self->ValidateCredentials();
            })->ShowMessage();
        });
}

void AccountPanel::DeleteAccount() {
    Engine::Ref<AccountPanel> self = this;
    // The request goes out only from the pop-up's callback; pressing the delete button by itself
    // changes nothing.
    std::make_shared<PopUpMessage>(LocalisationManager::T("DELETE-ACCOUNT-CONFIRM"), nullptr, [self] {
        // One deletion at a time: a second confirmation queued meanwhile waits for this one.
        if (self && self->m_DeleteAccountButton) self->m_DeleteAccountButton->interactable = false;
        RestManager::DeleteAccount(
            [self] {
                if (self && self->m_DeleteAccountButton) self->m_DeleteAccountButton->interactable = true;
                std::make_shared<PopUpMessage>(LocalisationManager::T("ACCOUNT-DELETE-SUCCESSFUL"))
                    ->ShowMessage();
                // Posted even if the panel is gone, since the account no longer exists and the
                // user has to leave the signed-in menus.
                Engine::MessageBus::Instance().Post<bool>(MessageType::MenuLogin, false);
            },
            [self](const RestUtil::RestCallError&) {
                if (self && self->m_DeleteAccountButton) self->m_DeleteAccountButton->interactable = true;
                std::make_shared<PopUpMessage>(LocalisationManager::T("ACCOUNT-DELETE-UNSUCCESSFUL"))
                    ->ShowMessage();
            });
    })->ShowMessage();
}

} // namespace Zentrel::Framework::UI
