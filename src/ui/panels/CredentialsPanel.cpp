#include "ui/panels/CredentialsPanel.h"

#include "core/MessageType.h"
#include "engine/core/MessageBus.h"

namespace Zentrel::Framework::UI {

void CredentialsPanel::Cancel() {
    Engine::MessageBus::Instance().Post<bool>(Vextan::Framework::MessageType::MenuLogin, true);
}

} // namespace Zentrel::Framework::UI
