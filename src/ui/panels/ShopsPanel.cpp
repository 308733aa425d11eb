#include "ui/panels/ShopsPanel.h"

#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/MessageBus.h"

namespace Zentrel::Framework::UI {

void ShopsPanel::Cancel() {
    using Vextan::Framework::MessageType;
    auto& chosen = Data::SavedData::ChosenShops;
    const bool filtered = !chosen.empty();
    chosen.clear();
    Engine::MessageBus::Instance().Post(filtered ? MessageType::MenuProducts : MessageType::MenuMain);
}

} // namespace Zentrel::Framework::UI
