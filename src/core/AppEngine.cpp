#include "core/AppEngine.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/SingleInstance.h"

namespace Vextan::Framework {

std::vector<std::function<void(AppEngine&)>>& AppEngine::CreationSteps() {
    static std::vector<std::function<void(AppEngine&)>> steps;
    return steps;
}

void AppEngine::AddCreationStep(std::function<void(AppEngine&)> step) {
    CreationSteps().push_back(std::move(step));
}

void AppEngine::ClearCreationSteps() {
    CreationSteps().clear();
}

void AppEngine::ClearRunState() {
    ClearCreationSteps();
    ManagedUpdate.Clear();
}

const AppSettings* AppEngine::Settings() {
    if (!instance) {
        Engine::Log::Error("AppEngine instance is missing.");
        return nullptr;
    }
    return &instance->appSettings;
}

bool AppEngine::instanceExists() {
    if (!instance) {
        Engine::Log::Error("AppEngine instance is missing.");
        return false;
    }
    return true;
}

void AppEngine::Awake() {
    if (!Engine::SingleInstance<AppEngine>::Claim(
            this, "You can not have more than one instance of the AppEngine."))
        return;
    instance = this;
    Engine::DontDestroyOnLoad(&gameObject());
    inputManager = std::make_unique<InputManager>();
    Engine::Screen::sleepTimeout = Engine::Screen::NeverSleep;
    for (auto& step : CreationSteps())
        step(*this);
}

void AppEngine::Update() {
    if (instance != this) return; // a second copy waiting for its destruction
    if (inputManager) inputManager->Step();
    if (ManagedUpdate.HasSubscribers()) ManagedUpdate.Invoke();
}

void AppEngine::OnDestroy() {
    if (instance == this) instance = nullptr;
}

} // namespace Vextan::Framework
