#pragma once

#include "engine/core/Component.h"

namespace Engine {

class GameObject;

// Fades and gates a whole subtree of widgets: its alpha multiplies theirs, and input reaches
// them only while the group (and every group above) is interactable and blocks raycasts.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // What the groups on the object and above it add up to (a group that ignores its parents
    // stops the climb).
    static State Effective(const GameObject& object);
};

} // namespace Engine
