/*
 * Moves the widget to zero offset from its anchors on waking, if it has a RectTransform, then
 * optionally hides it.
 */
#include "ui/widgets/UIImageRelocateOnStart.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Zentrel::Framework::UI {

void UIImageRelocateOnStart::Awake() {
    if (auto* rect = GetComponent<Engine::RectTransform>()) rect->anchoredPosition = {0, 0};
    if (deactivateOnStart) gameObject().SetActive(false);
}

} // namespace Zentrel::Framework::UI
