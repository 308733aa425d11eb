/*
 * Takes a user through registration in two forms: one creates the account, the other confirms it
 * with a token. Edits to the watched fields update validity flags, and ValidateCredentials enables
 * the register button when all four hold. Register and Confirm lock their form's buttons, show the
 * loading overlay and call the backend. Success leads to the confirmation form or the login panel,
 * failure to a popup that is handed the unlocking. The callbacks test an Engine::Ref, since the
 * panel may be gone when an answer arrives.
 */
#include "ui/panels/RegisterPanel.h"

#include "core/MessageType.h"
#include "engine/core/Engine.h"
#include "engine/core/MessageBus.h"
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
using Vextan::PopUpUI::PopUpMessage;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;

void RegisterPanel::Awake() {
    // The base wires m_CancelButton to the virtual Cancel, so here it leads to the login panel
    // instead of the main menu.
    MenuPanel::Awake();
    Wire(m_RegisterButton, [this] {
        Register(FormFields::TextOf(m_UsernameField), FormFields::TextOf(m_PasswordField),
                 FormFields::TextOf(m_EmailField), FormFields::TextOf(m_NameField));
    });
    Wire(m_ConfirmCancelButton, [this] { Cancel(); });
    Wire(m_ConfirmButton, [this] {
        Confirm(FormFields::TextOf(m_ConfirmUsernameField), FormFields::TextOf(m_ConfirmPasswordField),
                FormFields::TextOf(m_ConfirmTokenField));
    });
    // Goes straight to the token form without a registration call, so its fields are not filled in
    // from the first form.
    Wire(m_ActivateButton, [this] { OpenConfirmationForm(); });
    m_FieldWatch.Watch(m_PasswordField, [this](const std::string& text) { ValidPassword(text); });
    m_FieldWatch.Watch(m_PasswordConfirmField,
                       [this](const std::string& text) { ValidConfirmPassword(text); });
    m_FieldWatch.Watch(m_UsernameField, [this](const std::string& text) { ValidUsername(text); });
    m_FieldWatch.Watch(m_EmailField, [this](const std::string& text) { ValidEmail(text); });
    // Nothing has been checked yet, so the button starts locked; ValidateCredentials opens it.
    FormFields::SetInteractable(m_RegisterButton, false);
    if (m_RegisterButton)
        m_Refused = m_RegisterButton->onPressRefused.Listen([this] {
            // During a registration the button is off because of the lock, not the fields, so the
            // marks are left alone.
            if (m_RegistrationBusy) return;
            // Has to precede the checks, which ask Judged when they draw the marks. ValidPassword
            // brings the repeated password along.
            m_FieldWatch.Tried();
            ValidPassword(FormFields::TextOf(m_PasswordField));
            ValidEmail(FormFields::TextOf(m_EmailField));
        });
}

void RegisterPanel::OnEnablePanel() {
    if (m_RegistrationForm) m_RegistrationForm->SetActive(true);
    if (m_ConfirmationForm) m_ConfirmationForm->SetActive(false);
    // Resets the watch before the checks below consult it through Judged.
    m_FieldWatch.Forget();
    ValidPassword(FormFields::TextOf(m_PasswordField));
    ValidEmail(FormFields::TextOf(m_EmailField));
    ValidConfirmPassword(FormFields::TextOf(m_PasswordConfirmField));
}

void RegisterPanel::OnDisablePanel() {
    FormFields::Empty(m_UsernameField);
    FormFields::Empty(m_PasswordField);
    FormFields::Empty(m_EmailField);
    FormFields::Empty(m_NameField);
    FormFields::Empty(m_ConfirmPasswordField);
    // Secrets do not wait in a hidden form for the next person at this phone.
    FormFields::Empty(m_PasswordConfirmField);
    FormFields::Empty(m_ConfirmTokenField);
}

void RegisterPanel::OpenConfirmationForm() {
    if (m_ConfirmationForm) m_ConfirmationForm->SetActive(true);
    if (m_RegistrationForm) m_RegistrationForm->SetActive(false);
}

void RegisterPanel::ValidPassword(const std::string& password) {
    const bool valid = FieldRules::ValidPassword(password);
    FieldIndicator::Show(m_RegistrationPasswordValid, m_RegistrationPasswordInvalid, valid,
                         m_FieldWatch.Judged(m_PasswordField));
    // The repeat is checked against the password, so its result goes stale when the password
    // changes, even if the repeat was not touched.
    ValidConfirmPassword(FormFields::TextOf(m_PasswordConfirmField));
    // The nested check has already run ValidateCredentials with the old password flag. Setting the
    // new one and validating again gives the button its final state.
    m_ValidPassword = valid;
    ValidateCredentials();
}

void RegisterPanel::ValidConfirmPassword(const std::string& confirmPassword) {
    const bool valid = FieldRules::ValidConfirmPassword(confirmPassword, FormFields::TextOf(m_PasswordField));
    FieldIndicator::Show(m_RegistrationConfirmValid, m_RegistrationConfirmInvalid, valid,
                         m_FieldWatch.Judged(m_PasswordConfirmField));
    m_ValidConfirmPassword = valid;
    ValidateCredentials();
}

void RegisterPanel::ValidUsername(const std::string& username) {
    // The username has no valid or invalid mark; its result only counts towards the register
    // button.
    m_ValidUsername = FieldRules::ValidUsername(username);
    ValidateCredentials();
}

void RegisterPanel::ValidEmail(const std::string& email) {
    const bool valid = FieldRules::ValidEmail(email);
    FieldIndicator::Show(m_RegistrationEmailValid, m_RegistrationEmailInvalid, valid,
                         m_FieldWatch.Judged(m_EmailField));
    m_ValidEmail = valid;
    ValidateCredentials();
}

void RegisterPanel::ValidateCredentials() {
    // While a registration is under way the button stays locked whatever the user types.
    if (m_RegistrationBusy) return;
    FormFields::SetInteractable(m_RegisterButton,
                                m_ValidUsername && m_ValidPassword && m_ValidConfirmPassword && m_ValidEmail);
}

void RegisterPanel::SetRegistrationLocked(bool locked) {
    // Set before the buttons: ValidateCredentials returns early while the flag is true, so
    // unlocking with it still set would leave the register button off.
    m_RegistrationBusy = locked;
    FormFields::SetInteractable(m_CancelButton, !locked);
    FormFields::SetInteractable(m_ActivateButton, !locked);
    // Unlocking gives the register button back only if the fields, perhaps edited meanwhile,
    // still pass.
    if (locked)
        FormFields::SetInteractable(m_RegisterButton, false);
    else
        ValidateCredentials();
}

// No busy flag is needed here, because no field check touches the confirm button and typing cannot
// enable it again.
void RegisterPanel::SetConfirmationLocked(bool locked) {
    FormFields::SetInteractable(m_ConfirmCancelButton, !locked);
    FormFields::SetInteractable(m_ConfirmButton, !locked);
}

// The member pointer picks the form to release: Register passes SetRegistrationLocked, Confirm
// passes SetConfirmationLocked. That form stays locked until the popup runs its callback.
void RegisterPanel::ShowError(const RestUtil::RestCallError& error, void (RegisterPanel::*unlock)(bool)) {
    LoadingScreenManager::HideLoading();
    Engine::Ref<RegisterPanel> self = this;
    std::make_shared<PopUpMessage>(AccountErrorText::From(error), [self, unlock] {
        if (self) (self.Get()->*unlock)(false);
    })->ShowMessage();
}

void RegisterPanel::Register(const std::string& username, const std::string& password,
                             const std::string& email, const std::string& name) {
    SetRegistrationLocked(true);
    LoadingScreenManager::ShowLoading();
    Engine::Ref<RegisterPanel> self = this;
    RestManager::RegisterAccount(
        username, password, email, name,
        [self, username, password] {
            // Comes before the test of self, so the overlay goes down even when the panel no
            // longer exists.
            LoadingScreenManager::HideLoading();
            if (!self) return;
            self->SetRegistrationLocked(false);
            self->OpenConfirmationForm();
            // Uses the values sent with the request, since the fields may have been edited while
            // it ran. The user then has only the token to enter.
            if (self->m_ConfirmUsernameField) self->m_ConfirmUsernameField->SetText(username);
            if (self->m_ConfirmPasswordField) self->m_ConfirmPasswordField->SetText(password);
        },
        [self](const RestUtil::RestCallError& error) {
            // ShowError hides the overlay itself, but needs a live panel; without one only the
            // overlay is left to take down.
            if (self)
                self->ShowError(error, &RegisterPanel::SetRegistrationLocked);
            else
                LoadingScreenManager::HideLoading();
        });
}

void RegisterPanel::Confirm(const std::string& username, const std::string& password,
                            const std::string& confirmToken) {
    SetConfirmationLocked(true);
    LoadingScreenManager::ShowLoading();
    Engine::Ref<RegisterPanel> self = this;
    RestManager::ConfirmAccount(
        username, password, confirmToken,
        [self, username, password] {
            LoadingScreenManager::HideLoading();
            if (!self) return;
            self->SetConfirmationLocked(false);
            // Runs only after the backend has accepted the token, and before the post, so the
            // credentials are stored by the time MenuLogin is handled.
            StoredCredentials::Store(username, password);
            self->engine().messages().Post<bool>(MessageType::MenuLogin, true);
        },
        [self](const RestUtil::RestCallError& error) {
            if (self)
                self->ShowError(error, &RegisterPanel::SetConfirmationLocked);
            else
                LoadingScreenManager::HideLoading();
        });
}

// Serves the cancel buttons of both forms. It posts the same message as a successful confirmation,
// but stores no credentials.
void RegisterPanel::Cancel() {
    engine().messages().Post<bool>(MessageType::MenuLogin, true);
}

} // namespace Zentrel::Framework::UI
