#include "scenes/StartupScene.h"

#include "core/AppEngine.h"
#include "core/AppInit/ApplicationInit.h"
#include "core/FadeCanvasGroupUI.h"
#include "core/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "rest/RestManager.h"

namespace Zentrel::Scenes {

using namespace Vextan::Framework;

void StartupScene::Build(Engine::Scene&, const AppSettings& settings) {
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

    Engine::GameObject::Create("ApplicationInit")->AddComponent<Tavin::AppInit::ApplicationInit>();
}

} // namespace Zentrel::Scenes
