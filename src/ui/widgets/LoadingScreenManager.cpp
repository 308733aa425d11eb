/*
 * Switches the loading canvas on and off through static calls that forward to the registered
 * instance. Awake claims that registration and starts with the overlay hidden; OnDestroy gives it
 * up. When no instance is registered, the static calls end in a warning instead.
 */
#include "ui/widgets/LoadingScreenManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Zentrel::Framework::UI {

void LoadingScreenManager::Awake() {
    if (!Engine::SingleInstance<LoadingScreenManager>::Claim(this)) return;
    Engine::DontDestroyOnLoad(&gameObject());
    HideLoadingScreen();
}

void LoadingScreenManager::OnDestroy() {
    Engine::SingleInstance<LoadingScreenManager>::Release(this);
}

void LoadingScreenManager::WarnMissing() {
    // Kept by the running engine, so every run (and every test) hears of it once.
    struct Warned {
        bool done = false;
    };
    // Must stay a reference: a copy would leave the engine's flag unset, and each call would warn
    // again.
    bool& warned = Engine::Engine::RunningState<Warned>("LoadingScreenManager").done;
    if (warned) return;
    warned = true;
    Engine::Log::Warning("The loading overlay was asked for, but no LoadingScreenManager exists.");
}

void LoadingScreenManager::ShowLoading() {
    if (Instance())
        Instance()->ShowLoadingScreen();
    else
        WarnMissing();
}

void LoadingScreenManager::HideLoading() {
    if (Instance())
        Instance()->HideLoadingScreen();
    else
        WarnMissing();
}

void LoadingScreenManager::ShowLoadingScreen() {
    if (m_LoadingCanvas) m_LoadingCanvas->SetActive(true);
    // Set even without a canvas, so the flag records what was asked for last.
    m_LoadingActive = true;
}

void LoadingScreenManager::HideLoadingScreen() {
    if (m_LoadingCanvas) m_LoadingCanvas->SetActive(false);
    m_LoadingActive = false;
}

} // namespace Zentrel::Framework::UI
