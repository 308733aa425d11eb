#pragma once

// The offscreen display a benchmark draws into, at a phone's portrait size unless told. The
// screen size follows it, so layouts see what they would on the device.
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/Display.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace ZentrelBench {

// Empty, with the reason on stderr, where no display can be opened.
inline std::unique_ptr<Engine::Display> OpenBenchDisplay(Engine::Engine& engine, int width = 1080,
                                                         int height = 1920) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto opened = Engine::Display::Open(engine, {"bench", width, height, true});
    if (!opened) std::cerr << "no display: " << opened.error() << "\n";
    auto display = opened ? std::move(opened).value() : nullptr;
    Engine::Screen::Current().width = width;
    Engine::Screen::Current().height = height;
    return display;
}

} // namespace ZentrelBench
