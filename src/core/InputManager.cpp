#include "core/InputManager.h"

#include "engine/core/Input.h"

namespace Vextan::Framework {
namespace {
Engine::Vector2 PointerPosition() {
    return {Engine::Input::Current().mousePosition.x, Engine::Input::Current().mousePosition.y};
}
} // namespace

// Starting from the current position keeps the first step from reporting a jump from the origin.
InputManager::InputManager() : prevMousePosition(PointerPosition()) {}

void InputManager::Step() {
    const Engine::Vector2 position = PointerPosition();
    if (OnPositionChange.HasSubscribers()) OnPositionChange.Invoke(position, position - prevMousePosition);
    prevMousePosition = position;
    if (Engine::Input::Current().WasMouseButtonReleased(0) && OnLeftClick.HasSubscribers())
        OnLeftClick.Invoke(position);
    if (Engine::Input::Current().WasMouseButtonReleased(1) && OnRightClick.HasSubscribers())
        OnRightClick.Invoke(position);
}

} // namespace Vextan::Framework
