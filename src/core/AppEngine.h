#pragma once

#include "core/AppSettings.h"
#include "core/InputManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/RunState.h"

#include <functional>
#include <memory>
#include <vector>

namespace Vextan::Framework {

// The one app-wide component: owns the settings and the input watcher, keeps the display on,
// and survives every scene change.
class AppEngine : public Engine::Component {
public:
    explicit AppEngine(AppSettings settings = {}) : appSettings(std::move(settings)) {}

    static inline AppEngine* instance = nullptr;
    static inline Engine::Event<> ManagedUpdate;

    AppSettings appSettings;
    std::unique_ptr<InputManager> inputManager;

    // Logs "AppEngine instance is missing." and yields nothing when there is no instance.
    static const AppSettings* Settings();
    static bool instanceExists();

    // Later steps of creation contributed by other subsystems (the dictionary's start-up load),
    // run in the order added, after the display has been set to stay on.
    static void AddCreationStep(std::function<void(AppEngine&)> step);
    static void ClearCreationSteps();
    // The creation steps and the ManagedUpdate subscribers; every engine does this when it ends,
    // so each run adds its own.
    static void ClearRunState();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static std::vector<std::function<void(AppEngine&)>>& CreationSteps();
};

inline const bool kCreationStepsEndWithTheEngine = Engine::RunState::Register(&AppEngine::ClearRunState);

} // namespace Vextan::Framework
