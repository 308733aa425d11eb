#include "ui/panels/RegisterPanel.h"

#include "core/MessageType.h"
#include "engine/core/MessageBus.h"

namespace Zentrel::Framework::UI {

void RegisterPanel::Cancel() {
    Engine::MessageBus::Instance().Post<bool>(Vextan::Framework::MessageType::MenuLogin, true);
}

} // namespace Zentrel::Framework::UI
