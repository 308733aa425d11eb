#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

#include <string>

namespace Zentrel::Framework::UI {

// What the account forms do to their widgets, each a no-op when the scene left that widget out.
class FormFields {
public:
    static std::string TextOf(const Engine::Ref<Engine::TextInput>& field);
    static void Empty(const Engine::Ref<Engine::TextInput>& field);
    static void SetInteractable(const Engine::Ref<Engine::Button>& button, bool value);
    static void Show(const Engine::Ref<Engine::Text>& label, const std::string& text);
};

} // namespace Zentrel::Framework::UI
