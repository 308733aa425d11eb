/*
 * Reaches the running engine's own screen through Engine::RunningState.
 */
#include "engine/core/Screen.h"

#include "engine/core/Engine.h"

namespace Engine {

Screen& Screen::Current() {
    return Engine::RunningState<Screen>("Screen");
}

} // namespace Engine
