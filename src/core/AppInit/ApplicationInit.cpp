#include "core/AppInit/ApplicationInit.h"

#include "core/MessageType.h"
#include "engine/core/Engine.h"
#include "engine/core/MessageBus.h"

namespace Tavin::AppInit {

void ApplicationInit::Start() {
    StartCoroutine(ChangeSceneAfterWait());
}

Engine::Task ApplicationInit::ChangeSceneAfterWait() {
    co_await Engine::Seconds(timeBeforeChangingScene);
    engine().messages().Post<std::string>(Vextan::Framework::MessageType::ChangeScene,
                                          std::string("Main-New"));
}

} // namespace Tavin::AppInit
