#pragma once

#include "engine/core/Vector3.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

enum class Key {
    None,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Enter,
    Escape,
    Tab,
    BackTab, // Tab with Shift held
    Paste,
    Copy,
    SelectAll
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    std::int64_t fingerId = 0;
    Vector3 position{}; // pixels, origin bottom-left
    TouchPhase phase = TouchPhase::Began;
};

// Pointer, keyboard and text state of the current frame. The window's event pump (or a
// script, or a test) writes it before the frame's components run. Each engine has its own, which
// `Current()` reaches; used with no engine running it throws.
struct Input {
    static Input& Current();

    Vector3 mousePosition{}; // pixels, origin bottom-left, z unused
    std::array<bool, 3> buttonHeld{};
    std::array<bool, 3> buttonDown{};
    std::array<bool, 3> buttonUp{};
    float wheelDelta = 0;
    std::string textEntered;
    std::vector<Key> keysPressed;
    std::string clipboard; // written by the desktop back end, read by paste

    // Fingers on the screen. Where there are none, a held left mouse button counts as one
    // finger, so a desktop click is a tap.
    std::vector<Touch> touches;

    int touchCount() const {
        if (!touches.empty()) return static_cast<int>(touches.size());
        return (buttonHeld[0] || buttonDown[0] || buttonUp[0]) ? 1 : 0;
    }
    Touch GetTouch(int index) const {
        if (!touches.empty()) return touches.at(static_cast<std::size_t>(index));
        TouchPhase phase = buttonDown[0] ? TouchPhase::Began
                           : buttonUp[0] ? TouchPhase::Ended
                                         : TouchPhase::Stationary;
        return {-1, mousePosition, phase};
    }
    void FingerDown(std::int64_t id, Vector3 position) {
        touches.push_back({id, position, TouchPhase::Began});
    }
    void FingerMove(std::int64_t id, Vector3 position) {
        for (auto& t : touches)
            if (t.fingerId == id) {
                t.position = position;
                if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            }
    }
    void FingerUp(std::int64_t id) {
        for (auto& t : touches)
            if (t.fingerId == id) t.phase = TouchPhase::Ended;
    }

    bool IsMouseButtonHeld(int b) const { return b >= 0 && b < 3 && buttonHeld[b]; }
    bool WasMouseButtonPressed(int b) const { return b >= 0 && b < 3 && buttonDown[b]; }
    bool WasMouseButtonReleased(int b) const { return b >= 0 && b < 3 && buttonUp[b]; }

    // Per-frame edges are cleared at the start of each frame, before the pumps fill them.
    void BeginFrame() {
        buttonDown.fill(false);
        buttonUp.fill(false);
        wheelDelta = 0;
        textEntered.clear();
        keysPressed.clear();
        std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
        for (auto& t : touches)
            t.phase = TouchPhase::Stationary;
    }
    void Press(int b) {
        if (b < 0 || b >= 3) return;
        buttonHeld[b] = true;
        buttonDown[b] = true;
    }
    void Release(int b) {
        if (b < 0 || b >= 3) return;
        buttonHeld[b] = false;
        buttonUp[b] = true;
    }
    void Reset() {
        BeginFrame();
        buttonHeld.fill(false);
        mousePosition = {};
        clipboard.clear();
        touches.clear();
    }
};

} // namespace Engine
