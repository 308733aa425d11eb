#pragma once

#include <string_view>

namespace Engine {

// Scene objects belong to the thread that runs the frame loop. The engine claims that thread
// when it is made; structural calls on scene objects (create, add, destroy, activate, start a
// task, move a transform) check it, so a job that reaches into the scene fails loudly at the
// call instead of racing the frame. The check is one thread-id comparison, cheap enough to keep
// in every build.
class MainThread {
public:
    // True on the engine's thread, and anywhere while no engine runs.
    static bool IsCurrent();
    // Logs an error and throws std::logic_error when called off the engine's thread.
    static void Require(std::string_view what);

private:
    friend class Engine;
    static void Claim();
    static void Release();
};

} // namespace Engine
