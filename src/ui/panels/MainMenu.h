#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/panels/AccountPanel.h"
#include "ui/panels/CouponsPanel.h"
#include "ui/panels/CredentialsPanel.h"
#include "ui/panels/LoginPanel.h"
#include "ui/panels/ProductsPanel.h"
#include "ui/panels/RegisterPanel.h"
#include "ui/panels/SettingsPanel.h"
#include "ui/panels/ShopsPanel.h"
#include "ui/panels/StoryPanel.h"

#include <string>
#include <utility>
#include <vector>

namespace Zentrel::Framework::UI {

// Decides which of the main scene's views shows: the main menu or one panel. Panels hand over
// by menu messages; the menu also leads to the scanner and the minigame, and signs out.
class MainMenu : public Engine::Component {
public:
    // Panel and button references may be unset: each use tests them first. A message for a missing
    // panel still closes the others.
    Engine::Ref<CouponsPanel> m_CouponsPanel;
    Engine::Ref<ProductsPanel> m_ProductsPanel;
    Engine::Ref<StoryPanel> m_StoryPanel;
    Engine::Ref<LoginPanel> m_LoginPanel;
    Engine::Ref<AccountPanel> m_AccountPanel;
    Engine::Ref<SettingsPanel> m_SettingsPanel;
    Engine::Ref<ShopsPanel> m_ShopsPanel;
    Engine::Ref<RegisterPanel> m_RegisterPanel;
    Engine::Ref<CredentialsPanel> m_CredentialsPanel;

    Engine::Ref<Engine::Button> m_OpenCouponsButton;
    Engine::Ref<Engine::Button> m_OpenProductsButton;
    Engine::Ref<Engine::Button> m_AccountButton;
    Engine::Ref<Engine::Button> m_ExitButton;
    Engine::Ref<Engine::Button> m_PlayGameButton;
    Engine::Ref<Engine::Button> m_SettingsButton;
    Engine::Ref<Engine::Button> m_ScanButton;
    // On the scan button: how many products can be scanned while markers arrive, or are missing.
    Engine::Ref<Engine::Text> m_ScanProgress;
    Engine::Ref<Engine::Button> m_ShopsButton;
    // A plain object switched with SetActive, so it has no opening or closing steps.
    Engine::Ref<Engine::GameObject> m_MainMenuPanel;

    void Init();
    void ClearSavedData();
    void DisablePanels();
    void EnableLogin();
    void EnableRegister();
    void EnableCredentials();
    void EnableStory();
    void EnableAccount();
    void EnableSettings();
    void EnableShops();
    void EnableProducts();
    void EnableMainMenu();
    void ExitApp(bool keepCredentials);
    void PlayMinigame();
    void StartScan();

protected:
    void Awake() override;
    void Start() override { Init(); }
    void Update() override;

private:
    template <typename P> void Only(Engine::Ref<P>& panel) {
        DisablePanels();
        if (panel) panel->EnablePanel();
    }
    void Wire(Engine::Ref<Engine::Button>& button, std::function<void()> action);
    std::string m_ScanProgressShown;

    // The handlers capture this, so their subscriptions are held here to end with the component.
    // Init appends to the button list without clearing it; a second call would run each action
    // twice per click.
    std::vector<Engine::Subscription> m_Observers;
    std::vector<Engine::Subscription> m_ButtonListeners;
};

} // namespace Zentrel::Framework::UI
