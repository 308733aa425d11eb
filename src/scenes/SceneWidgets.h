#pragma once

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

#include <string>

namespace Zentrel::Scenes {

// The app's own look for scene builders: its colours, and widgets whose texts are dictionary
// keys that translate themselves and follow language changes.
class SceneWidgets {
public:
    static constexpr Engine::Color Background = Engine::Color::FromRGB(244, 246, 251);
    static constexpr Engine::Color Ink = Engine::Color::FromRGB(27, 36, 56);
    static constexpr Engine::Color Muted = Engine::Color::FromRGB(94, 104, 125);
    static constexpr Engine::Color Primary = Engine::Color::FromRGB(33, 99, 222);
    static constexpr Engine::Color Secondary = Engine::Color::FromRGB(226, 233, 248);
    static constexpr Engine::Color Danger = Engine::Color::FromRGB(200, 60, 60);
    static constexpr Engine::Vector2 Top{0.5f, 1.0f};
    static constexpr Engine::Vector2 Middle{0.5f, 0.5f};
    static constexpr Engine::Vector2 Bottom{0.5f, 0.0f};
    static constexpr float Column = 880; // the width of the portrait column

    // The text becomes a key that follows the language, and shrinks when a translation is too
    // long for its box.
    static Engine::Text* Translated(Engine::Text* text);
    // A button whose label is a key.
    static Engine::Button* KeyButton(Engine::GameObject* parent, const std::string& name,
                                     const std::string& key, Engine::Vector2 size, Engine::Vector2 anchor,
                                     Engine::Vector2 position, Engine::Color background = Primary,
                                     Engine::Color ink = Engine::Color::White());
    // The button, pressed also by `key` on a keyboard (Enter: it sends its form; Escape: back).
    static Engine::Button* Shortcut(Engine::Button* button, Engine::Key key);
    // The way back out of a screen, at the foot of the column; Escape presses it too.
    static Engine::Button* Back(Engine::GameObject* parent, const std::string& name);
    // A one-line field whose placeholder is a key.
    static Engine::TextInput*
    Input(Engine::GameObject* parent, const std::string& name, const std::string& key, Engine::Vector2 size,
          Engine::Vector2 anchor, Engine::Vector2 position,
          Engine::TextInput::ContentType type = Engine::TextInput::ContentType::Standard);
    // A bold heading across the column, `y` from the anchor.
    static Engine::GameObject* Title(Engine::GameObject* parent, const std::string& key, float y,
                                     float size = 72, Engine::Color color = Ink,
                                     Engine::Vector2 anchor = Top);
    // A full-screen view in the background colour.
    static Engine::GameObject* Screen(Engine::GameObject* parent, const std::string& name);
};

} // namespace Zentrel::Scenes
