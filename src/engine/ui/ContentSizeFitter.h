#pragma once

#include "engine/core/Component.h"

namespace Engine {

// Grows its rectangle to what its layout group or text needs (a scroll view's content, a
// log that gets longer).
class ContentSizeFitter : public Component {
public:
    bool fitHeight = true;
    bool fitWidth = false;
};

} // namespace Engine
