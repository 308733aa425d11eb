#pragma once

#include "engine/core/Event.h"
#include "engine/core/Vector2.h"

namespace Vextan::Framework {

// Pointer watcher offered to scene code: clicks and pointer movement in screen pixels.
class InputManager {
public:
    InputManager();

    Engine::Event<Engine::Vector2> OnLeftClick;
    Engine::Event<Engine::Vector2> OnRightClick;
    Engine::Event<Engine::Vector2, Engine::Vector2> OnPositionChange; // position, delta

    Engine::Vector2 prevMousePosition;

    // Runs once per frame, before anything else of the app's frame hook.
    void Step();
};

} // namespace Vextan::Framework
