/*
 * Fades a canvas group by running one coroutine at a time that copies the value of a
 * `LerpAnimation` into the alpha each frame. The immediate variants jump straight to the end
 * state. `Update` derives input blocking from the alpha alone, so it follows both ways of changing
 * it.
 */
#include "core/FadeCanvasGroupUI.h"

#include "core/LerpAnimation.h"
#include "engine/core/Log.h"

namespace Vextan::Framework {

void FadeCanvasGroupUI::Start() {
    EnsureSetUp();
}

void FadeCanvasGroupUI::EnsureSetUp() {
    if (m_SetUp) return;
    // Set first, so the set-up runs once even when no canvas group is found. `visible` then
    // decides the starting state.
    m_SetUp = true;
    lerpAnim = gameObject().AddComponent<LerpAnimation>();
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<Engine::CanvasGroup>();
    if (!canvasGroup) {
        Engine::Log::Warning("Canvas Group missing :: {0}", gameObject().name());
        return;
    }
    if (visible)
        ShowImmediately();
    else
        HideImmediately();
}

float FadeCanvasGroupUI::Alpha() const {
    return canvasGroup ? canvasGroup->alpha : 0.0f;
}

void FadeCanvasGroupUI::SetAlpha(float a) {
    if (canvasGroup) canvasGroup->alpha = a;
}

void FadeCanvasGroupUI::StopRunningFade() {
    runningFade.Stop();
    runningFade = {};
}

void FadeCanvasGroupUI::SetAtivateObjects(bool value) {
    for (auto& o : objectsToDisable)
        if (o) o->SetActive(value);
}

void FadeCanvasGroupUI::ShowImmediately() {
    StopRunningFade();
    SetAtivateObjects(true);
    SetAlpha(maxAlphaValue);
    visible = true;
}

void FadeCanvasGroupUI::HideImmediately() {
    StopRunningFade();
    SetAlpha(minAlphaValue);
    visible = false;
    // Companions go off only when the group is practically invisible; with a `minAlphaValue` of
    // 0.2 they stay on.
    if (Alpha() < 0.001f) SetAtivateObjects(false);
}

float FadeCanvasGroupUI::FadeIn() {
    EnsureSetUp();
    // Two fades at once would both write the alpha. A fade-out stopped here does not reach its
    // callback.
    StopRunningFade();
    runningFade = StartCoroutine(FadeInTask());
    return fadeDuration;
}

float FadeCanvasGroupUI::FadeOut(std::function<void()> callback) {
    return FadeOut(fadeDuration, std::move(callback));
}

float FadeCanvasGroupUI::FadeOut(float duration, std::function<void()> callback) {
    EnsureSetUp();
    StopRunningFade();
    runningFade = StartCoroutine(FadeOutTask(duration, std::move(callback)));
    return duration;
}

Engine::Task FadeCanvasGroupUI::FadeInTask() {
    // Switched on before the fade, so the companions are present while the group brightens.
    SetAtivateObjects(true);
    // Starts from the present alpha, so reversing a fade halfway makes no jump; the remaining
    // stretch still takes the full `fadeDuration`.
    if (lerpAnim) lerpAnim->SmoothStep(Alpha(), maxAlphaValue, fadeDuration);
    while (lerpAnim && lerpAnim->isAnimate()) {
        SetAlpha(lerpAnim->currentValue());
        co_await Engine::NextFrame{};
    }
    SetAlpha(maxAlphaValue);
    visible = true;
}

Engine::Task FadeCanvasGroupUI::FadeOutTask(float duration, std::function<void()> callback) {
    if (lerpAnim) lerpAnim->SmoothStep(Alpha(), minAlphaValue, duration);
    while (lerpAnim && lerpAnim->isAnimate()) {
        SetAlpha(lerpAnim->currentValue());
        co_await Engine::NextFrame{};
    }
    // The last animated value may fall short of the target, so the end value is set exactly.
    SetAlpha(minAlphaValue);
    visible = false;
    if (Alpha() < 0.001f) SetAtivateObjects(false);
    if (callback) callback();
}

void FadeCanvasGroupUI::Update() {
    if (!blocksRaycastsWhenVisible || !canvasGroup) return;
    const float a = canvasGroup->alpha;
    // With limits 0 and 1, input is blocked above 0.9 and let through below 0.1. In between the
    // last state holds, so a group fading out keeps blocking until it is nearly gone.
    if (a > maxAlphaValue - 0.1f)
        canvasGroup->blocksRaycasts = true;
    else if (a < minAlphaValue + 0.1f)
        canvasGroup->blocksRaycasts = false;
}

} // namespace Vextan::Framework
