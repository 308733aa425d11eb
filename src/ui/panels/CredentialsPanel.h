#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextInput.h"
#include "rest/RestUtil.h"
#include "ui/panels/FieldWatch.h"
#include "ui/panels/MenuPanel.h"

#include <string>
#include <utility>

namespace Zentrel::Framework::UI {

// For a user who cannot sign in: a reminder of the user name by e-mail, or a password reset in
// two steps (ask for a code, then set the new password with it). A new password is stored like
// a good sign-in, so the login panel signs in with it at once.
class CredentialsPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_CredentialsPanel;
    Engine::Ref<Engine::GameObject> m_ChoicePanel;
    Engine::Ref<Engine::Button> m_ChoiceRemindUsername;
    Engine::Ref<Engine::Button> m_ChoiceResetPassword;
    Engine::Ref<Engine::Button> m_ChoiceCancel;
    Engine::Ref<Engine::GameObject> m_RemindUsernameForm;
    Engine::Ref<Engine::Button> m_RemindSubmitButton;
    Engine::Ref<Engine::Button> m_RemindCancelButton;
    Engine::Ref<Engine::TextInput> m_EmailField;
    Engine::Ref<Engine::GameObject> m_ResetPasswordForm;
    Engine::Ref<Engine::TextInput> m_ResetUsernameField;
    Engine::Ref<Engine::Button> m_ResetSubmitButton;
    Engine::Ref<Engine::Button> m_ResetCancelButton;
    Engine::Ref<Engine::GameObject> m_NewPasswordForm;
    Engine::Ref<Engine::TextInput> m_NewUsernameField;
    Engine::Ref<Engine::TextInput> m_NewPasswordField;
    Engine::Ref<Engine::TextInput> m_NewConfirmPasswordField;
    Engine::Ref<Engine::TextInput> m_NewTokenField;
    Engine::Ref<Engine::Button> m_NewSubmitButton;
    Engine::Ref<Engine::Button> m_NewCancelButton;
    Engine::Ref<Engine::Image> m_NewPasswordValid, m_NewPasswordInvalid;
    Engine::Ref<Engine::Image> m_NewConfirmValid, m_NewConfirmInvalid;

    bool m_ValidPassword = false;
    bool m_ValidConfirmPassword = false;

    void OpenChoicePanel();
    void OpenRemindUsernameForm();
    void OpenResetPasswordForm();
    void OpenNewPasswordForm();
    // Back to sign-in, keeping what is stored.
    void Cancel() override;
    void ValidPassword(const std::string& password);
    void ValidConfirmPassword(const std::string& confirmPassword);
    void ValidateCredentials();
    void RemindUsername(const std::string& email);
    void ResetPassword(const std::string& username);
    void NewPassword(const std::string& username, const std::string& password, const std::string& token);

    void OnEnablePanel() override;
    void OnDisablePanel() override;

protected:
    void Awake() override;
    Engine::Ref<Engine::GameObject>& RootView() override { return m_CredentialsPanel; }

private:
    using ButtonPair = std::pair<Engine::Ref<Engine::Button>*, Engine::Ref<Engine::Button>*>;
    void ShowOnly(const Engine::Ref<Engine::GameObject>& view);
    void Lock(ButtonPair buttons, bool locked);
    // Runs one request of a form: its two buttons locked and the overlay up until it answers;
    // an error shows the account error text, and closing it unlocks them.
    template <typename Send, typename Done> void Request(ButtonPair buttons, Send send, Done done);

    bool m_NewPasswordBusy = false;
    FieldWatch m_FieldWatch;
    Engine::Subscription m_Refused; // the submit pressed while locked: every verdict shows
};

} // namespace Zentrel::Framework::UI
