#pragma once

#include "core/FadeCanvasGroupUI.h"
#include "engine/core/Component.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

#include <string>

namespace Vextan::Framework {

// Performs every scene change behind a full-screen fader; refuses a request while the fader
// covers the old scene and the new one loads. Once it has loaded, a request is taken at once,
// even while the fader still fades out.
class SceneManager : public Engine::Component {
public:
    Engine::Ref<FadeCanvasGroupUI> fadeCanvasGroupUI;
    bool isLoading = false;

    void StartLoadingNewScene(const std::string& sceneName);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Task LoadingTask(std::string sceneName);

    Engine::Subscription m_Observer;
};

} // namespace Vextan::Framework
