/*
 * Climbs from an object through its parents, multiplying the alphas of enabled groups and letting
 * one false flag win.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace Engine {

CanvasGroup::State CanvasGroup::Effective(const GameObject& object) {
    State s;
    for (const GameObject* g = &object; g; g = g->parent()) {
        bool stop = false;
        for (auto* group : g->GetComponents<CanvasGroup>()) {
            if (!group->IsEnabled()) continue;
            s.alpha *= group->alpha;
            s.interactable = s.interactable && group->interactable;
            s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts;
            // The climb ends after this object's other groups are counted too, whatever their
            // order.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) break;
    }
    return s;
}

} // namespace Engine
