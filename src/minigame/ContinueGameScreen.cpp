/*
 * Runs the "continue?" countdown while the screen is enabled and reports the outcome through two
 * events. Running out of time and an unwatched advert both lead to `failureCallback`; a watched
 * advert leads to `successCallback`.
 */
#include "minigame/ContinueGameScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "minigame/AdsManager.h"
#include <algorithm>
#include <cmath>
#include <string>

namespace Zentrel::Minigame {

void ContinueGameScreen::OnEnable() {
    m_Countdown = StartCoroutine(Countdown());
}

void ContinueGameScreen::OnDisable() {
    m_Countdown.Stop();
}

Engine::Task ContinueGameScreen::Countdown() {
    float t = timeInSeconds;
    auto showSeconds = [this, &t] {
        // Rounded up, so 4.2 seconds left reads "5" and "0" appears only once the time is up.
        if (secondsText) secondsText->SetText(std::to_string(static_cast<int>(std::ceil(std::max(0.0f, t)))));
    };
    showSeconds();
    while (t > 0) {
        co_await Engine::EndOfFrame();
        t -= Engine::Time::deltaTime();
        // The division is reached only when `timeInSeconds` is above 0, since otherwise the loop
        // never starts. The last step can take `t` below 0, hence the clamp.
        if (loadingImg) loadingImg->fillAmount = std::max(0.0f, t / timeInSeconds);
        showSeconds();
    }
    // Not from inside this task: hiding the screen stops the task that is running.
    Invoke(
        [this] {
            CloseScreen();
            OnAdfailed();
        },
        0);
}

void ContinueGameScreen::CloseScreen() {
    gameObject().SetActive(false);
}

void ContinueGameScreen::ShowAd() {
    CloseScreen(); // stops the countdown, so its failure cannot follow the advert's answer
    // The answer comes later, when this screen may have been destroyed; the `Ref` lets the
    // callbacks check.
    Engine::Ref<ContinueGameScreen> self(this);
    auto* ads = AdsManager::Instance();
    if (!ads) return;
    ads->ShowRewardedAd(
        [self] {
            if (self) self->OnAdSuccess();
        },
        [self] {
            if (self) self->OnAdfailed();
        });
}

void ContinueGameScreen::OnAdSuccess() {
    successCallback.Invoke();
}

void ContinueGameScreen::OnAdfailed() {
    failureCallback.Invoke();
}

} // namespace Zentrel::Minigame
