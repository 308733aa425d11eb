#include "core/SceneManager.h"

#include "core/MessageType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"

namespace Vextan::Framework {

void SceneManager::Awake() {
    // A second loader would answer every scene change again (the start-up scene built twice).
    if (!Engine::SingleInstance<SceneManager>::Claim(this)) return;
    m_Observer = engine().messages().Subscribe<std::string>(
        MessageType::ChangeScene, [this](const std::string& name) { StartLoadingNewScene(name); });
}

void SceneManager::OnDestroy() {
    m_Observer.Reset();
}

void SceneManager::StartLoadingNewScene(const std::string& sceneName) {
    if (isLoading) {
        engine().messages().Post<bool>(MessageType::ChangeSceneEnded, false);
        return;
    }
    isLoading = true;
    // A loader that cannot run its task (its object switched off) must not refuse every later
    // request.
    if (!StartCoroutine(LoadingTask(sceneName)).IsRunning() && isLoading) isLoading = false;
}

Engine::Task SceneManager::LoadingTask(std::string sceneName) {
    auto& bus = engine().messages();
    Engine::Log::Info("ChangeSceneStarted: {0}", sceneName);
    bus.Post<std::string>(MessageType::ChangeSceneStarted, sceneName);
    float fadeIn = fadeCanvasGroupUI ? fadeCanvasGroupUI->FadeIn() : 0.0f;
    co_await Engine::Seconds(fadeIn);

    auto load = engine().LoadSceneAsync(sceneName);
    co_await Engine::Until([&load] { return load->isDone; });

    // A name that is not a scene of the app leaves the current scene in place; say so rather
    // than announcing a finished load.
    Engine::Log::Info("ChangeSceneEnded: {0}", load->succeeded);
    // The scene in place is live from here, its buttons uncovered while the fader fades out: a
    // press there (Back, say) starts the next change at once, fading the cover back in from
    // where it is, rather than being refused while the fade runs and lost.
    isLoading = false;
    bus.Post<bool>(MessageType::ChangeSceneEnded, load->succeeded);
    if (fadeCanvasGroupUI) fadeCanvasGroupUI->FadeOut();
}

} // namespace Vextan::Framework
