/*
 * Gives layout groups their shared steps: choosing which children take part, positioning one by
 * its top-left offset, and estimating the size one wants.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void LayoutGroup::DescribeLayout(LayoutKey& key) const {
    key.Add(IsEnabled());
    key.Add(padding.left), key.Add(padding.right), key.Add(padding.top), key.Add(padding.bottom);
    key.Add(static_cast<int>(childAlignment));
}

std::vector<RectTransform*> LayoutGroup::ActiveChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : gameObject().children())
        if (child->IsActiveSelf() && !child->IsMarkedForDestroy())
            if (auto* r = child->GetComponent<RectTransform>()) {
                auto* element = child->GetComponent<LayoutElement>();
                if (!element || !element->IsEnabled() || !element->ignoreLayout) out.push_back(r);
            }
    return out;
}

void LayoutGroup::Place(RectTransform& child, const Rect& parent, float x, float y, float w, float h) {
    // Both anchors sit on the parent's top-left corner, so sizeDelta is the child's size itself.
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = {w, h};
    (void)parent;
    // The anchored position refers to the pivot and y grows upwards: a 100 by 50 child with a
    // centred pivot at x 10, y 20 gets (60, -45).
    child.anchoredPosition = {x + child.pivot.x * w, -(y + (1 - child.pivot.y) * h)};
}

// The first source that applies wins: an enabled nested group, then a LayoutElement with a
// preferred size, then a Text, then the current size.
Vector2 LayoutGroup::PreferredSizeOf(RectTransform& child, float width) {
    if (auto* group = child.GetComponent<LayoutGroup>(); group && group->IsEnabled())
        return group->PreferredSize(width);
    Vector2 current = child.size();
    if (auto* e = child.GetComponent<LayoutElement>();
        e && e->IsEnabled() && (e->preferredHeight >= 0 || e->preferredWidth >= 0))
        return {e->preferredWidth >= 0 ? e->preferredWidth : current.x,
                e->preferredHeight >= 0 ? e->preferredHeight : current.y};
    if (auto* text = child.GetComponent<Text>(); text && text->IsEnabled())
        return {current.x, text->PreferredHeight(width > 0 ? width : current.x)};
    return current;
}

} // namespace Engine
