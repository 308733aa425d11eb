#pragma once

#include "engine/core/GameObject.h"
#include "ui/panels/AccountPanel.h"
#include "ui/panels/CredentialsPanel.h"
#include "ui/panels/RegisterPanel.h"

namespace Zentrel::Scenes {

// The main scene's three account screens: registration with its confirmation, credential
// recovery, and the account itself. Each panel component goes on `host`, its views under `canvas`.
class AccountScreens {
public:
    static Framework::UI::RegisterPanel* BuildRegister(Engine::GameObject* canvas, Engine::GameObject* host);
    static Framework::UI::CredentialsPanel* BuildCredentials(Engine::GameObject* canvas,
                                                             Engine::GameObject* host);
    static Framework::UI::AccountPanel* BuildAccount(Engine::GameObject* canvas, Engine::GameObject* host);
};

} // namespace Zentrel::Scenes
