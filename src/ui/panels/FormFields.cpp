/*
 * Wraps single widget calls in a null test; reading a missing field gives an empty string, which a
 * caller cannot tell from a field left blank.
 */
#include "ui/panels/FormFields.h"

namespace Zentrel::Framework::UI {

std::string FormFields::TextOf(const Engine::Ref<Engine::TextInput>& field) {
    return field ? field->text() : std::string{};
}

void FormFields::Empty(const Engine::Ref<Engine::TextInput>& field) {
    if (field) field->SetText("");
}

void FormFields::SetInteractable(const Engine::Ref<Engine::Button>& button, bool value) {
    if (button) button->interactable = value;
}

void FormFields::Show(const Engine::Ref<Engine::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

} // namespace Zentrel::Framework::UI
