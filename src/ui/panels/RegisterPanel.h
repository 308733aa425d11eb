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

namespace Zentrel::Framework::UI {

// Creates an account in two stages: the registration form, checked while the user types, and
// the confirmation form that takes the code the backend sent. A confirmed account is stored
// like a good sign-in, so the login panel signs in with it at once.
class RegisterPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_RegisterPanel;
    Engine::Ref<Engine::GameObject> m_RegistrationForm;
    Engine::Ref<Engine::Button> m_RegisterButton;
    Engine::Ref<Engine::Button> m_ActivateButton;
    Engine::Ref<Engine::TextInput> m_UsernameField;
    Engine::Ref<Engine::TextInput> m_PasswordField;
    Engine::Ref<Engine::TextInput> m_PasswordConfirmField;
    Engine::Ref<Engine::TextInput> m_EmailField;
    Engine::Ref<Engine::TextInput> m_NameField;
    Engine::Ref<Engine::Image> m_RegistrationPasswordValid, m_RegistrationPasswordInvalid;
    Engine::Ref<Engine::Image> m_RegistrationConfirmValid, m_RegistrationConfirmInvalid;
    Engine::Ref<Engine::Image> m_RegistrationEmailValid, m_RegistrationEmailInvalid;
    Engine::Ref<Engine::GameObject> m_ConfirmationForm;
    Engine::Ref<Engine::TextInput> m_ConfirmUsernameField;
    Engine::Ref<Engine::TextInput> m_ConfirmPasswordField;
    Engine::Ref<Engine::TextInput> m_ConfirmTokenField;
    Engine::Ref<Engine::Button> m_ConfirmButton;
    Engine::Ref<Engine::Button> m_ConfirmCancelButton;

    bool m_ValidPassword = false;
    bool m_ValidConfirmPassword = false;
    bool m_ValidEmail = false;
    bool m_ValidUsername = false;

    void OpenConfirmationForm();
    void ValidPassword(const std::string& password);
    void ValidConfirmPassword(const std::string& confirmPassword);
    void ValidUsername(const std::string& username);
    void ValidEmail(const std::string& email);
    void ValidateCredentials();
    void Register(const std::string& username, const std::string& password, const std::string& email,
                  const std::string& name);
    void Confirm(const std::string& username, const std::string& password, const std::string& confirmToken);
    // Back to sign-in, keeping what is stored.
    void Cancel() override;

    void OnEnablePanel() override;
    void OnDisablePanel() override;

protected:
    void Awake() override;
    Engine::Ref<Engine::GameObject>& RootView() override { return m_RegisterPanel; }

private:
    void SetRegistrationLocked(bool locked);
    void SetConfirmationLocked(bool locked);
    void ShowError(const Vextan::Rest::RestUtil::RestCallError& error, void (RegisterPanel::*unlock)(bool));

    bool m_RegistrationBusy = false;
    FieldWatch m_FieldWatch;
    Engine::Subscription m_Refused; // the submit pressed while locked: every verdict shows
};

} // namespace Zentrel::Framework::UI
