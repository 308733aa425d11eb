/*
 * Subscribes checks to text fields and keeps the subscriptions, so they last as long as the watch.
 */
#include "ui/panels/FieldWatch.h"

namespace Zentrel::Framework::UI {

void FieldWatch::Watch(const Engine::Ref<Engine::TextInput>& field,
                       std::function<void(const std::string&)> check) {
    if (!field) return;
    m_Listeners.push_back(field->onValueChanged.Listen(std::move(check)));
}

} // namespace Zentrel::Framework::UI
