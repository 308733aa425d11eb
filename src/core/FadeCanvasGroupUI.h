#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/CanvasGroup.h"

#include <functional>
#include <vector>

namespace Vextan::Framework {

class LerpAnimation;

// Fades a group of widgets in and out, switching input blocking and companion objects with it.
class FadeCanvasGroupUI : public Engine::Component {
public:
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    bool visible = false;
    float minAlphaValue = 0;
    float maxAlphaValue = 1;
    float fadeDuration = 0.5f;
    bool blocksRaycastsWhenVisible = true;
    std::vector<Engine::Ref<Engine::GameObject>> objectsToDisable;
    Engine::Ref<LerpAnimation> lerpAnim;
    Engine::TaskHandle runningFade;

    float FadeIn();
    float FadeOut(std::function<void()> callback = {});
    float FadeOut(float duration, std::function<void()> callback);
    void ShowImmediately();
    void HideImmediately();
    void FadeInUITrigger() { FadeIn(); }
    void FadeOutUITrigger() { FadeOut(fadeDuration, {}); }
    void SetAtivateObjects(bool value);

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Task FadeInTask();
    Engine::Task FadeOutTask(float duration, std::function<void()> callback);
    void StopRunningFade();
    void SetAlpha(float a);
    float Alpha() const;
    // Fades may be asked for before this component's first frame has run its set-up.
    void EnsureSetUp();

    bool m_SetUp = false;
};

} // namespace Vextan::Framework
