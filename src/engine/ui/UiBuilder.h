#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

#include <functional>
#include <string>

namespace Engine {

// Short ways for scene builders to make widgets. Every object is named as given, so scripts
// can find it by its path ("Canvas/LoginPanel/LoginButton"). Sizes are canvas units of the
// 1080 × 1920 reference.
class UiBuilder {
public:
    static Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, GameObject* parent = nullptr);
    // The object's rectangle, added when missing.
    static RectTransform* RectOf(GameObject* object);
    // An empty rectangle filling its parent, inset by `inset` on every side.
    static GameObject* Panel(GameObject* parent, const std::string& name, float inset = 0);
    // A fixed-size rectangle anchored at `anchor` of its parent (pivot there too).
    static GameObject* Box(GameObject* parent, const std::string& name, Vector2 size,
                           Vector2 anchor = {0.5f, 0.5f}, Vector2 position = {});
    // A coloured image: rounded corners when `radius` > 0.
    static Image* Fill(GameObject* object, Color color, float radius = 0);
    // A label filling its parent.
    static Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size = 44,
                       Color color = Color::Black(), TextAnchor alignment = TextAnchor::MiddleCenter);
    // A rounded button with a centred label in a child called "Text".
    static Button* MakeButton(GameObject* parent, const std::string& name, const std::string& label,
                              Vector2 size, Vector2 anchor = {0.5f, 0.5f}, Vector2 position = {},
                              Color background = Color::FromRGB(33, 99, 222),
                              Color textColor = Color::White());
    // A one-line field with children "Text" and "Placeholder".
    static TextInput* MakeInput(GameObject* parent, const std::string& name, const std::string& placeholder,
                                Vector2 size, Vector2 anchor = {0.5f, 0.5f}, Vector2 position = {},
                                TextInput::ContentType type = TextInput::ContentType::Standard);
    // A clipped, vertically scrolling list: children go under the returned content ("Viewport/Content"),
    // which grows with them.
    static ScrollRect* MakeScrollView(GameObject* parent, const std::string& name, float spacing = 12);

    // Runs `action` on each click of `button` for as long as the button lives: for a builder's
    // wiring, which reaches the scene only through `Ref`s and has no component to hold it.
    static void OnClick(Button* button, std::function<void()> action);

    // White sprites made once and shared: a rounded rectangle (sliced) and a filled circle.
    static SpritePtr RoundedSprite(int radius);
    static SpritePtr CircleSprite();
};

} // namespace Engine
