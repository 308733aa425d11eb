#include "scenes/StartupScene.h"

#include "core/AppEngine.h"
#include "core/AppInit/ApplicationInit.h"
#include "core/FadeCanvasGroupUI.h"
#include "core/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/widgets/AppWidgets.h"

namespace Zentrel::Scenes {

using namespace Vextan::Framework;

void StartupScene::Build(Engine::Scene&, const AppSettings& settings) {
    // Runs inside AppEngine's creation, so the first screen already has its language.
    Vextan::Localisation::LocalisationManager::AddStartupLoadToAppEngine();
    auto* app = Engine::GameObject::Create("AppEngine");
    app->AddComponent<AppEngine>(settings);

    // The loader and its fader must outlive the scene they replace.
    auto* loader = Engine::GameObject::Create("SceneManager");
    Engine::DontDestroyOnLoad(loader);
    auto* sceneManager = loader->AddComponent<SceneManager>();
    auto* fader = Engine::GameObject::Create("SceneFader", loader);
    fader->AddComponent<Engine::CanvasGroup>();
    auto* fade = fader->AddComponent<FadeCanvasGroupUI>();
    fade->visible = false;
    sceneManager->fadeCanvasGroupUI = fade;

    Vextan::Rest::RestManager::Create();
    Zentrel::Framework::UI::AppWidgets::CreateAppWidgets();

    Engine::GameObject::Create("ApplicationInit")->AddComponent<Tavin::AppInit::ApplicationInit>();
}

} // namespace Zentrel::Scenes
