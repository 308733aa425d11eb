#include "core/AppEngine.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/SingleInstance.h"

namespace Vextan::Framework {

struct AppEngine::RunHooks {
    std::vector<std::function<void(AppEngine&)>> creationSteps;
    Engine::Event<> managedUpdate;
};

AppEngine::RunHooks& AppEngine::Current() {
    return Engine::Engine::RunningState<RunHooks>("AppEngine");
}

Engine::Event<>& AppEngine::ManagedUpdate() {
    return Current().managedUpdate;
}

void AppEngine::AddCreationStep(std::function<void(AppEngine&)> step) {
    Current().creationSteps.push_back(std::move(step));
}

const AppSettings* AppEngine::Settings() {
    if (!Instance()) {
        Engine::Log::Error("AppEngine instance is missing.");
        return nullptr;
    }
    return &Instance()->appSettings;
}

bool AppEngine::instanceExists() {
    if (!Instance()) {
        Engine::Log::Error("AppEngine instance is missing.");
        return false;
    }
    return true;
}

void AppEngine::Awake() {
    if (!Engine::SingleInstance<AppEngine>::Claim(
            this, "You can not have more than one instance of the AppEngine."))
        return;
    Engine::DontDestroyOnLoad(&gameObject());
    inputManager = std::make_unique<InputManager>();
    Engine::Screen::Current().sleepTimeout = Engine::Screen::NeverSleep;
    // By index: a step may add another, which then runs too.
    auto& steps = Current().creationSteps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto step = steps[i];
        step(*this);
    }
}

void AppEngine::Update() {
    if (Instance() != this) return; // a second copy waiting for its destruction
    if (inputManager) inputManager->Step();
    if (auto& tick = ManagedUpdate(); tick.HasSubscribers()) tick.Invoke();
}

void AppEngine::OnDestroy() {
    Engine::SingleInstance<AppEngine>::Release(this);
}

} // namespace Vextan::Framework
