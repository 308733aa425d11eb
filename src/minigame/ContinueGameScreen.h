#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TaskHandle.h"

namespace Engine {
class Image;
class Task;
class Text;
} // namespace Engine

namespace Zentrel::Minigame {

// "Continue?": a countdown that offers a rewarded advert. Shown when a game would end.
class ContinueGameScreen : public Engine::Component {
public:
    float timeInSeconds = 5;
    Engine::Ref<Engine::Image> loadingImg;
    // The whole seconds left, in the middle of the draining disc.
    Engine::Ref<Engine::Text> secondsText;
    Engine::Event<> successCallback;
    Engine::Event<> failureCallback;

    void ShowAd();
    void CloseScreen();
    void OnAdSuccess();
    void OnAdfailed();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Task Countdown();
    Engine::TaskHandle m_Countdown;
};

} // namespace Zentrel::Minigame
