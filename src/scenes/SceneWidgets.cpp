/*
 * Builds widgets on top of UiBuilder and hands each label to Translated, which attaches the
 * component that turns its key into text. KeyButton, Input and Title create the widget first and
 * then find or make its Text, so the key passed in starts out as the label's own text. Back is a
 * KeyButton with a fixed look and place, passed through Shortcut. Nothing is kept between calls.
 */
#include "scenes/SceneWidgets.h"

#include "engine/ui/UiBuilder.h"
#include "localisation/UITranslate.h"

#include <algorithm>

namespace Zentrel::Scenes {

using Engine::UiBuilder;

Engine::Text* SceneWidgets::Translated(Engine::Text* text) {
    text->gameObject().AddComponent<Vextan::Localisation::UITranslate>();
    // A translation may be much longer than the text a box was made for: it shrinks to fit.
    text->bestFit = true;
    // The floor is 60% of the designed size but at least 24: a size of 72 may shrink to 43.2,
    // while 30 stops at 24 rather than 18.
    text->minFontSize = std::max(24.0f, text->fontSize * 0.6f);
    return text;
}

Engine::Button* SceneWidgets::Shortcut(Engine::Button* button, Engine::Key key) {
    button->shortcut = key;
    return button;
}

Engine::Button* SceneWidgets::KeyButton(Engine::GameObject* parent, const std::string& name,
                                        const std::string& key, Engine::Vector2 size, Engine::Vector2 anchor,
                                        Engine::Vector2 position, Engine::Color background,
                                        Engine::Color ink) {
    auto* button = UiBuilder::MakeButton(parent, name, key, size, anchor, position, background, ink);
    if (auto* label = button->gameObject().GetComponentInChildren<Engine::Text>(true)) Translated(label);
    return button;
}

Engine::Button* SceneWidgets::Back(Engine::GameObject* parent, const std::string& name) {
    return Shortcut(KeyButton(parent, name, "BACK", {Column, 130}, Bottom, {0, 120}, Secondary, Primary),
                    Engine::Key::Escape);
}

Engine::TextInput* SceneWidgets::Input(Engine::GameObject* parent, const std::string& name,
                                       const std::string& key, Engine::Vector2 size, Engine::Vector2 anchor,
                                       Engine::Vector2 position, Engine::TextInput::ContentType type) {
    auto* field = UiBuilder::MakeInput(parent, name, key, size, anchor, position, type);
    // A field without a placeholder object, or without a Text on it, is returned untranslated
    // rather than failing.
    if (auto* placeholder = field->gameObject().FindChild("Placeholder"))
        if (auto* text = placeholder->GetComponent<Engine::Text>()) Translated(text);
    return field;
}

Engine::GameObject* SceneWidgets::Title(Engine::GameObject* parent, const std::string& key, float y,
                                        float size, Engine::Color color, Engine::Vector2 anchor) {
    // The height follows the font size: 72 gives a box 115.2 high, 120 gives 192.
    auto* box = UiBuilder::Box(parent, "Title", {Column, size * 1.6f}, anchor, {0, y});
    auto* text = UiBuilder::Label(box, "Text", key, size, color);
    text->fontStyle = Engine::FontStyle::Bold;
    Translated(text);
    return box;
}

Engine::GameObject* SceneWidgets::Screen(Engine::GameObject* parent, const std::string& name) {
    auto* root = UiBuilder::Panel(parent, name);
    UiBuilder::Fill(root, Background);
    return root;
}

} // namespace Zentrel::Scenes
