#pragma once

#include "engine/core/Vector2.h"

namespace Engine {

class GameObject;

// What a widget learns about a pointer event. Positions are window pixels, origin bottom-left.
struct PointerEvent {
    enum Button { Left = 0, Right = 1, Middle = 2 };

    Button button = Left;
    Vector2 position{};
    Vector2 pressPosition{};
    Vector2 delta{};                 // since the last drag event, in pixels
    float scrollDelta = 0;           // wheel notches, positive away from the user
    GameObject* hitObject = nullptr; // the graphic's object under the pointer, valid during the call
    float canvasScale = 1;           // pixels per canvas unit of the widget's canvas
};

} // namespace Engine
