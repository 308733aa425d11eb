#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/TextInput.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Zentrel::Framework::UI {

// The checks a form runs on its text fields while the user types. The form clears them when it
// goes, so a field that outlives it calls nothing of it.
class FieldWatch {
public:
    // Runs `check` with the field's text at every change; a missing field is skipped.
    void Watch(const Engine::Ref<Engine::TextInput>& field, std::function<void(const std::string&)> check);
    void Clear();

private:
    using ListenerId = decltype(Engine::TextInput::onValueChanged)::ListenerId;
    std::vector<std::pair<Engine::Ref<Engine::TextInput>, ListenerId>> m_Listeners;
};

} // namespace Zentrel::Framework::UI
