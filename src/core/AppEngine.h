#pragma once

#include "engine/core/SingleInstance.h"

#include "core/AppSettings.h"
#include "core/InputManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <functional>
#include <memory>
#include <vector>

namespace Vextan::Framework {

// The one app-wide component: owns the settings and the input watcher, keeps the display on,
// and survives every scene change.
class AppEngine : public Engine::Component {
public:
    explicit AppEngine(AppSettings settings = {}) : appSettings(std::move(settings)) {}

    // The running engine's one, or null.
    static AppEngine* Instance() { return Engine::SingleInstance<AppEngine>::Current(); }
    // Raised once a frame by the app engine of the running engine.
    static Engine::Event<>& ManagedUpdate();

    AppSettings appSettings;
    std::unique_ptr<InputManager> inputManager;

    // Logs "AppEngine instance is missing." and yields nothing when there is no instance.
    static const AppSettings* Settings();
    static bool instanceExists();

    // Later steps of creation contributed by other subsystems (the dictionary's start-up load),
    // run in the order added, after the display has been set to stay on. They belong to the
    // running engine, like `ManagedUpdate`'s subscribers: each run adds its own. Without a
    // running engine both throw `std::logic_error`.
    static void AddCreationStep(std::function<void(AppEngine&)> step);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct RunHooks;
    static RunHooks& Current();
};

} // namespace Vextan::Framework
