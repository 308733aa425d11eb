#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TaskHandle.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "rest/RestUtil.h"
#include "ui/panels/MenuPanel.h"

#include <functional>
#include <string>

namespace Zentrel::Framework::UI {

// Signs the user in, then loads shops, products and the marker pictures before the main menu
// appears; a catalogue whose pictures would keep the menu waiting goes on arriving behind it.
// Signs in by itself when credentials are stored, and not again within a run whose token holds.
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
    // Shows the menu once every marker picture is in, or as soon as they are not going to be in
    // within the wait (`budget` seconds from now).
    Engine::Task WaitForMarkers(double budget);
    // Signed in earlier in this run with a token still good: straight to the menu, as it was.
    bool ResumeSession();

public:
    // Signed out: the next menu needs a sign-in again, and shows the hint after it.
    static void ForgetSession();
    // The longest the menu waits for marker pictures before it shows with the rest still coming.
    static constexpr double MarkerWaitSeconds = 2.0;
    // And at most this share of the time the sign-in took before the pictures were asked for,
    // so that a large catalogue does not make the menu much later than a small one.
    static constexpr double MarkerWaitShare = 0.5;

private:
    bool m_MenuShown = false;
    double m_SignInStarted = 0;
    Engine::TaskHandle m_MarkerWait;
    // After a good token, a failure in the chain releases the form through a pop-up too.
    void FailChain(const Vextan::Rest::RestUtil::RestCallError& error);
    std::function<void(const Vextan::Rest::RestUtil::RestCallError&)> ChainError();
};

} // namespace Zentrel::Framework::UI
