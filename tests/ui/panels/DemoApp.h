#pragma once

// The app's start-up as the panel tests run it: the settings of the demo app, the start-up
// scene's survivors and the main scene.
#include "core/AppEngine.h"
#include "core/AppSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "scenes/MainScene.h"
#include "ui/widgets/AppWidgets.h"

#include <string>

namespace ZentrelTest {

// The demo app's settings, talking to `host`.
inline Vextan::Framework::AppSettings DemoAppSettings(const std::string& host) {
    Vextan::Framework::AppSettings settings;
    settings.RestHost = host;
    settings.ApiKey = "zentrel-demo-app";
    settings.SecretAppID = "zentrel-demo-secret";
    settings.LocalisationDictionaryResourcesPath = "Localisation/";
    settings.DefaultLocalisationLanguageCulture = "en-GB";
    return settings;
}

// Registers "Startup" (app engine, REST manager and app widgets, the survivors of every scene
// change) and the main scene on `engine`, talking to `host`; the caller loads them.
inline void RegisterDemoApp(Engine::Engine& engine, const std::string& host) {
    const Vextan::Framework::AppSettings settings = DemoAppSettings(host);
    Vextan::Localisation::LocalisationManager::AddStartupLoadToAppEngine();
    engine.scenes().Register("Startup", [settings](Engine::Scene&) {
        Engine::GameObject::Create("AppEngine")->AddComponent<Vextan::Framework::AppEngine>(settings);
        Vextan::Rest::RestManager::Create();
        Zentrel::Framework::UI::AppWidgets::CreateAppWidgets();
    });
    engine.scenes().Register(Zentrel::Scenes::MainScene::Name, Zentrel::Scenes::MainScene::Build);
}

} // namespace ZentrelTest
