#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "ui/panels/FieldWatch.h"
#include "ui/panels/MenuPanel.h"

#include <string>

namespace Zentrel::Framework::UI {

// The signed-in user's name, points and level, fetched at every opening; a change of password;
// and the deletion of the account, which signs the user out completely.
class AccountPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_AccountPanel;
    Engine::Ref<Engine::Text> m_Username;
    Engine::Ref<Engine::Text> m_Points;
    Engine::Ref<Engine::Text> m_Level;
    Engine::Ref<Engine::TextInput> m_CurrentPassword;
    Engine::Ref<Engine::TextInput> m_NewPassword;
    Engine::Ref<Engine::TextInput> m_ConfirmPassword;
    Engine::Ref<Engine::Button> m_ChangePassword;
    // An image for each outcome of a check; the pair is handed to FieldIndicator together with the
    // result.
    Engine::Ref<Engine::Image> m_PasswordValid, m_PasswordInvalid;
    Engine::Ref<Engine::Image> m_ConfirmPasswordValid, m_ConfirmPasswordInvalid;
    Engine::Ref<Engine::Button> m_DeleteAccountButton;

    // Results of the latest checks, kept so that a change in one field can be weighed with the
    // other.
    bool m_ValidPassword = false;
    bool m_ValidConfirmPassword = false;

    void ValidPassword(const std::string& password);
    void ValidConfirmPassword(const std::string& confirmPassword);
    void ValidateCredentials();
    void ChangePassword();
    void DeleteAccount();

    void OnEnablePanel() override;
    void OnDisablePanel() override;

protected:
    void Awake() override;
    Engine::Ref<Engine::GameObject>& RootView() override { return m_AccountPanel; }

private:
    void FetchAccount();
    // Empty, unmarked, and its button locked until valid texts are typed.
    void StartPasswordFormOver();

    bool m_ChangeBusy = false;
    FieldWatch m_FieldWatch;
    Engine::Subscription m_Refused; // the submit pressed while locked: every verdict shows
};

} // namespace Zentrel::Framework::UI
