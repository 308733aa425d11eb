/*
 * Looks up input state in the running engine.
 */
#include "engine/core/Input.h"

#include "engine/core/Engine.h"

namespace Engine {

Input& Input::Current() {
    // The first call creates the object.
    return Engine::RunningState<Input>("Input");
}

} // namespace Engine
