#pragma once

#include "engine/core/Component.h"

namespace Engine {

// Clips everything below it to its own rectangle, for drawing and for the pointer (a list
// scrolled out of view cannot be clicked).
class RectMask2D : public Component {};

} // namespace Engine
