#include "ui/panels/CredentialsPanel.h"

#include "core/MessageType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/panels/AccountErrorText.h"
#include "ui/panels/FieldIndicator.h"
#include "ui/panels/FieldRules.h"
#include "ui/panels/FieldWatch.h"
#include "ui/panels/FormFields.h"
#include "ui/panels/StoredCredentials.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessage.h"

namespace Zentrel::Framework::UI {

using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;

void CredentialsPanel::Awake() {
    MenuPanel::Awake();
    auto on = [this](const Engine::Ref<Engine::Button>& button, std::function<void()> action) {
        Wire(button, std::move(action));
    };
    on(m_NewCancelButton, [this] { Cancel(); });
    on(m_ChoiceCancel, [this] { Cancel(); });
    on(m_RemindCancelButton, [this] { Cancel(); });
    on(m_ResetCancelButton, [this] { Cancel(); });
    on(m_ChoiceRemindUsername, [this] { OpenRemindUsernameForm(); });
    on(m_ChoiceResetPassword, [this] { OpenResetPasswordForm(); });
    on(m_RemindSubmitButton, [this] { RemindUsername(FormFields::TextOf(m_EmailField)); });
    on(m_ResetSubmitButton, [this] { ResetPassword(FormFields::TextOf(m_ResetUsernameField)); });
    on(m_NewSubmitButton, [this] {
        NewPassword(FormFields::TextOf(m_NewUsernameField), FormFields::TextOf(m_NewPasswordField),
                    FormFields::TextOf(m_NewTokenField));
    });
    m_FieldWatch.Watch(m_NewPasswordField, [this](const std::string& text) { ValidPassword(text); });
    m_FieldWatch.Watch(m_NewConfirmPasswordField,
                       [this](const std::string& text) { ValidConfirmPassword(text); });
    // Nothing is checked yet, so nothing can be sent yet.
    FormFields::SetInteractable(m_NewSubmitButton, false);
    if (m_NewSubmitButton)
        m_Refused = m_NewSubmitButton->onPressRefused.Listen([this] {
            if (m_NewPasswordBusy) return;
            m_FieldWatch.Tried();
            ValidPassword(FormFields::TextOf(m_NewPasswordField));
        });
}

void CredentialsPanel::OnEnablePanel() {
    OpenChoicePanel();
}

void CredentialsPanel::OnDisablePanel() {
    // The fields of all three forms are cleared, whichever was showing, so no password or code
    // waits in a hidden view.
    FormFields::Empty(m_EmailField);
    FormFields::Empty(m_NewConfirmPasswordField);
    FormFields::Empty(m_NewPasswordField);
    FormFields::Empty(m_NewTokenField);
    FormFields::Empty(m_NewUsernameField);
    FormFields::Empty(m_ResetUsernameField);
}

// Switches the matching view on and the others off in one pass. A view that is not set is skipped.
void CredentialsPanel::ShowOnly(const Engine::Ref<Engine::GameObject>& view) {
    for (auto* v : {&m_ChoicePanel, &m_RemindUsernameForm, &m_ResetPasswordForm, &m_NewPasswordForm})
        if (*v) (*v)->SetActive(*v == view);
}

void CredentialsPanel::OpenChoicePanel() {
    ShowOnly(m_ChoicePanel);
}

void CredentialsPanel::OpenRemindUsernameForm() {
    ShowOnly(m_RemindUsernameForm);
}

void CredentialsPanel::OpenResetPasswordForm() {
    ShowOnly(m_ResetPasswordForm);
}

void CredentialsPanel::OpenNewPasswordForm() {
    ShowOnly(m_NewPasswordForm);
    m_FieldWatch.Forget();
    ValidPassword(FormFields::TextOf(m_NewPasswordField));
}

void CredentialsPanel::Cancel() {
    Engine::Log::Info("Cancel");
    engine().messages().Post<bool>(MessageType::MenuLogin, true);
}

void CredentialsPanel::ValidPassword(const std::string& password) {
    const bool valid = FieldRules::ValidPassword(password);
    FieldIndicator::Show(m_NewPasswordValid, m_NewPasswordInvalid, valid,
                         m_FieldWatch.Judged(m_NewPasswordField));
    ValidConfirmPassword(FormFields::TextOf(m_NewConfirmPasswordField));
    m_ValidPassword = valid;
    ValidateCredentials();
}

void CredentialsPanel::ValidConfirmPassword(const std::string& confirmPassword) {
    // This form lets two empty texts match; the empty password fails its own rule anyway.
    const bool valid =
        FieldRules::ValidConfirmPassword(confirmPassword, FormFields::TextOf(m_NewPasswordField), true);
    FieldIndicator::Show(m_NewConfirmValid, m_NewConfirmInvalid, valid,
                         m_FieldWatch.Judged(m_NewConfirmPasswordField));
    m_ValidConfirmPassword = valid;
    ValidateCredentials();
}

void CredentialsPanel::ValidateCredentials() {
    // Keeps typing from switching the submit button on while its request runs; Lock calls again
    // once the flag is down.
    if (m_NewPasswordBusy) return;
    FormFields::SetInteractable(m_NewSubmitButton, m_ValidPassword && m_ValidConfirmPassword);
}

// Switches both buttons of a form together. For the new password form it also keeps
// m_NewPasswordBusy in step, and must clear that flag before ValidateCredentials, which would
// otherwise return at once.
void CredentialsPanel::Lock(ButtonPair buttons, bool locked) {
    // The form is recognised by the address of its submit button in first place, so NewPassword
    // must pass its pair in that order. The order does not matter for the other forms.
    const bool newPasswordForm = buttons.first == &m_NewSubmitButton;
    if (newPasswordForm) m_NewPasswordBusy = locked;
    for (auto* b : {buttons.first, buttons.second})
        if (*b) (*b)->interactable = !locked;
    // The submit button of the new password comes back only if the fields still pass.
    if (newPasswordForm && !locked) ValidateCredentials();
}

// `send` gets a success and an error callback and starts the call; `done` runs on success with the
// panel and the pair. Success does not unlock by itself, so each `done` must call Lock with false.
template <typename Send, typename Done>
void CredentialsPanel::Request(ButtonPair buttons, Send send, Done done) {
    Lock(buttons, true);
    LoadingScreenManager::ShowLoading();
    Engine::Ref<CredentialsPanel> self = this;
    send(
        [self, buttons, done] {
            // Comes before the test of the panel, because the overlay would otherwise stay up if
            // the panel went away during the request.
            LoadingScreenManager::HideLoading();
            // The pair points at members of the panel, so it may be used only while the panel
            // exists. The error path tests again when the message closes, since the panel can
            // vanish while it is showing.
            if (self) done(*self.Get(), buttons);
        },
        [self, buttons](const RestUtil::RestCallError& error) {
            LoadingScreenManager::HideLoading();
            if (!self) return;
            std::make_shared<PopUpMessage>(AccountErrorText::From(error), [self, buttons] {
                if (self) self->Lock(buttons, false);
            })->ShowMessage();
        });
}

void CredentialsPanel::RemindUsername(const std::string& email) {
    Request(
        {&m_RemindCancelButton, &m_RemindSubmitButton},
        [email](auto onDone, auto onError) { RestManager::RemindUsername(email, onDone, onError); },
        [](CredentialsPanel& panel, ButtonPair buttons) {
            FormFields::Empty(panel.m_EmailField);
            panel.Lock(buttons, false);
            panel.Cancel();
            // The backend says the same whether or not the address has an account, and so do we.
            std::make_shared<PopUpMessage>(LocalisationManager::T("USERNAME-REMINDER-SENT"))->ShowMessage();
        });
}

void CredentialsPanel::ResetPassword(const std::string& username) {
    Request(
        {&m_ResetSubmitButton, &m_ResetCancelButton},
        [username](auto onDone, auto onError) { RestManager::ResetPassword(username, onDone, onError); },
        [username](CredentialsPanel& panel, ButtonPair buttons) {
            // Carries the name into the next form, so the user does not type it twice. It is the
            // captured copy, not the field, which is emptied next.
            if (panel.m_NewUsernameField) panel.m_NewUsernameField->SetText(username);
            FormFields::Empty(panel.m_ResetUsernameField);
            panel.OpenNewPasswordForm();
            panel.Lock(buttons, false);
        });
}

// Sends the three texts and, on success, stores the name and password exactly as sent, whatever
// the fields hold by then.
void CredentialsPanel::NewPassword(const std::string& username, const std::string& password,
                                   const std::string& token) {
    Request(
        {&m_NewSubmitButton, &m_NewCancelButton},
        [username, password, token](auto onDone, auto onError) {
            RestManager::NewPassword(username, password, token, onDone, onError);
        },
        [username, password](CredentialsPanel& panel, ButtonPair buttons) {
            panel.Lock(buttons, false);
            // Must precede Cancel, whose message opens sign-in: the new password has to be stored
            // by then.
            StoredCredentials::Store(username, password);
            panel.Cancel();
        });
}

} // namespace Zentrel::Framework::UI
