#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

// A headless engine at the reference resolution with clean input, and a pointer that clicks
// at canvas points (canvas units equal pixels at this size).
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        Engine::Screen::Current().width = 1080;
        Engine::Screen::Current().height = 1920;
    }

    void Press(float x, float y, int button = 0) {
        Engine::Input::Current().mousePosition = {x, y, 0};
        Engine::Input::Current().Press(button);
        engine.Step();
    }
    void Release(float x, float y, int button = 0) {
        Engine::Input::Current().mousePosition = {x, y, 0};
        Engine::Input::Current().Release(button);
        engine.Step();
    }
    void Click(float x, float y) {
        Press(x, y);
        Release(x, y);
    }

    Engine::Engine engine;
};
