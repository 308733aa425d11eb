#include "scenes/StartupScene.h"

#include "beacons/BluetoothManager.h"
#include "core/AppEngine.h"
#include "core/AppInit/ApplicationInit.h"
#include "core/FadeCanvasGroupUI.h"
#include "core/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuilder.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "scenes/SceneWidgets.h"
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
    // Above the scenes, below the loading overlay and the pop-ups.
    auto* fader = &Engine::UiBuilder::MakeCanvas("SceneFader", 85, loader)->gameObject();
    auto* cover = SceneWidgets::Screen(fader, "Cover");
    fader->AddComponent<Engine::CanvasGroup>();
    auto* fade = fader->AddComponent<FadeCanvasGroupUI>();
    fade->visible = false;
    fade->objectsToDisable.push_back(cover); // fully faded out, it neither draws nor catches the pointer
    sceneManager->fadeCanvasGroupUI = fade;

    Vextan::Rest::RestManager::Create();
    Engine::GameObject::Create("BluetoothManager")
        ->AddComponent<Zentrel::Framework::Managers::BluetoothManager>();
    Zentrel::Framework::UI::AppWidgets::CreateAppWidgets();

    // What shows during the short wait before the main menu.
    auto* splash = &Engine::UiBuilder::MakeCanvas("SplashCanvas")->gameObject();
    SceneWidgets::Title(SceneWidgets::Screen(splash, "Background"), "APP-TITLE", 60, 120,
                        SceneWidgets::Primary, SceneWidgets::Middle);

    Engine::GameObject::Create("ApplicationInit")->AddComponent<Tavin::AppInit::ApplicationInit>();
}

} // namespace Zentrel::Scenes
