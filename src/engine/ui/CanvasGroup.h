#pragma once

#include "engine/core/Component.h"

namespace Engine {

// Fades and gates a whole subtree of widgets: its alpha multiplies theirs, and input reaches
// them only while the group (and every group above) is interactable and blocks raycasts.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

} // namespace Engine
