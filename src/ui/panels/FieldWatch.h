#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/TextInput.h"

#include <functional>
#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// The checks a form runs on its text fields while the user types. They go with the form that
// holds this, so a field that outlives it calls nothing of it.
class FieldWatch {
public:
    // Runs `check` with the field's text at every change; a missing field is skipped.
    void Watch(const Engine::Ref<Engine::TextInput>& field, std::function<void(const std::string&)> check);

private:
    std::vector<Engine::Subscription> m_Listeners;
};

} // namespace Zentrel::Framework::UI
