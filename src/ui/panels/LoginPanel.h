#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "rest/RestUtil.h"
#include "ui/panels/MenuPanel.h"

#include <functional>
#include <string>

namespace Zentrel::Framework::UI {

// Signs the user in, then loads shops, products and every marker picture before the main menu
// appears. Signs in by itself when credentials are stored.
class LoginPanel : public MenuPanel {
public:
    Engine::Ref<Engine::GameObject> m_LoginPanel;
    Engine::Ref<Engine::Button> m_LoginButton;
    Engine::Ref<Engine::Button> m_RegisterButton;
    Engine::Ref<Engine::Button> m_ForgotPasswordButton;
    Engine::Ref<Engine::TextInput> m_UsernameField;
    Engine::Ref<Engine::TextInput> m_PasswordField;

    void Login();
    void Register();
    void ForgotPassword();
    // The OAuth2 error text of a failed token request; empty when the body is not one.
    static std::string HandleErrorMessages(const Vextan::Rest::RestUtil::RestCallError& error);

    void OnEnablePanel() override;
    void OnDisablePanel() override;

protected:
    void Awake() override;
    Engine::Ref<Engine::GameObject>& RootView() override { return m_LoginPanel; }

private:
    void SetFormInteractable(bool value);
    // With a good token: the radio, then shops, products and marker pictures.
    void SignedIn();
    void LoadShops();
    void LoadProducts();
    void ShowMainMenu();
    // After a good token, a failure in the chain releases the form through a pop-up too.
    void FailChain(const Vextan::Rest::RestUtil::RestCallError& error);
    std::function<void(const Vextan::Rest::RestUtil::RestCallError&)> ChainError();
};

} // namespace Zentrel::Framework::UI
