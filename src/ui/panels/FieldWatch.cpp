#include "ui/panels/FieldWatch.h"

namespace Zentrel::Framework::UI {

void FieldWatch::Watch(const Engine::Ref<Engine::TextInput>& field,
                       std::function<void(const std::string&)> check) {
    if (!field) return;
    m_Listeners.emplace_back(field, field->onValueChanged.AddListener(std::move(check)));
}

void FieldWatch::Clear() {
    for (auto& [field, id] : m_Listeners)
        if (field) field->onValueChanged.RemoveListener(id);
    m_Listeners.clear();
}

} // namespace Zentrel::Framework::UI
