/*
 * Sleeps `timeBeforeChangingScene` seconds in a coroutine begun by `Start`, then requests
 * `SceneName::Main` through `Extensions::ChangeScene`.
 */
#include "core/ApplicationInit.h"

#include "core/Extensions.h"
#include "core/SceneName.h"

namespace Vextan::Framework {

void ApplicationInit::Start() {
    StartCoroutine(ChangeSceneAfterWait());
}

Engine::Task ApplicationInit::ChangeSceneAfterWait() {
    co_await Engine::Seconds(timeBeforeChangingScene);
    Vextan::Utils::Extensions::ChangeScene(SceneName::Main);
}

} // namespace Vextan::Framework
