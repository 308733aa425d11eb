#include "ui/panels/FieldWatch.h"

namespace Zentrel::Framework::UI {

void FieldWatch::Watch(const Engine::Ref<Engine::TextInput>& field,
                       std::function<void(const std::string&)> check) {
    if (!field) return;
    const Engine::TextInput* watched = field.Get();
    m_Listeners.push_back(field->onValueChanged.Listen([this, watched, check](const std::string& text) {
        // Before the check, so that the check's marks already count this typing.
        if (!text.empty()) m_Typed.insert(watched);
        check(text);
    }));
}

bool FieldWatch::Judged(const Engine::Ref<Engine::TextInput>& field) const {
    return m_Tried || (field && m_Typed.count(field.Get()));
}

void FieldWatch::Forget() {
    m_Typed.clear();
    m_Tried = false;
}

} // namespace Zentrel::Framework::UI
