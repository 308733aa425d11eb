#pragma once

#include "engine/core/Vector3.h"

#include <array>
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
    Paste,
    Copy,
    SelectAll
};

// Pointer, keyboard and text state of the current frame. The window's event pump (or a
// script, or a test) writes it before the frame's components run.
struct Input {
    static inline Vector3 mousePosition{}; // pixels, origin bottom-left, z unused
    static inline std::array<bool, 3> buttonHeld{};
    static inline std::array<bool, 3> buttonDown{};
    static inline std::array<bool, 3> buttonUp{};
    static inline float wheelDelta = 0;
    static inline std::string textEntered;
    static inline std::vector<Key> keysPressed;
    static inline std::string clipboard; // written by the desktop back end, read by paste

    static bool GetMouseButton(int b) { return b >= 0 && b < 3 && buttonHeld[b]; }
    static bool GetMouseButtonDown(int b) { return b >= 0 && b < 3 && buttonDown[b]; }
    static bool GetMouseButtonUp(int b) { return b >= 0 && b < 3 && buttonUp[b]; }

    // Per-frame edges are cleared at the start of each frame, before the pumps fill them.
    static void BeginFrame() {
        buttonDown.fill(false);
        buttonUp.fill(false);
        wheelDelta = 0;
        textEntered.clear();
        keysPressed.clear();
    }
    static void Press(int b) {
        if (b < 0 || b >= 3) return;
        buttonHeld[b] = true;
        buttonDown[b] = true;
    }
    static void Release(int b) {
        if (b < 0 || b >= 3) return;
        buttonHeld[b] = false;
        buttonUp[b] = true;
    }
    static void Reset() {
        BeginFrame();
        buttonHeld.fill(false);
        mousePosition = {};
        clipboard.clear();
    }
};

} // namespace Engine
