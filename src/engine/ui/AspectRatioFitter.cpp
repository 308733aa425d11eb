/*
 * Rewrites a rectangle's sizeDelta, and in the two parent modes its anchors and position too, so
 * that width divided by height equals the ratio. A ratio of zero or less leaves it untouched.
 */
#include "engine/ui/AspectRatioFitter.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void AspectRatioFitter::Fit(RectTransform& r, Vector2 parent) const {
    if (aspectRatio <= 0) return;
    switch (aspectMode) {
    case AspectMode::None:
        break;
    case AspectMode::WidthControlsHeight: {
        float w = r.SizeIn(parent).x;
        // The anchors already contribute their span of the parent, so sizeDelta holds the rest:
        // width 300 at ratio 2 wants height 150, and full-height anchors in a parent 100 high
        // leave 50.
        r.sizeDelta.y = w / aspectRatio - (r.anchorMax.y - r.anchorMin.y) * parent.y;
        break;
    }
    case AspectMode::HeightControlsWidth: {
        float h = r.SizeIn(parent).y;
        r.sizeDelta.x = h * aspectRatio - (r.anchorMax.x - r.anchorMin.x) * parent.x;
        break;
    }
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        bool fit = aspectMode == AspectMode::FitInParent;
        float w = parent.x, h = parent.x / aspectRatio;
        // Starts from the full parent width and switches to full height if that overflows (fit) or
        // falls short (envelope). For a 400x300 parent at ratio 2, fit keeps 400x200 and envelope
        // takes 600x300.
        if (fit ? h > parent.y : h < parent.y) h = parent.y, w = parent.y * aspectRatio;
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.anchoredPosition = {};
        r.sizeDelta = {w - parent.x, h - parent.y};
        break;
    }
    }
}

} // namespace Engine
