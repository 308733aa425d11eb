#include "ui/widgets/PopUpBoxFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>

namespace Zentrel::Framework::UI {

float PopUpBoxFitter::TextHeight(float width) {
    // Measuring a long text is the costly part; it changes only with the text or the box.
    if (messageText->text() != m_MeasuredText || width != m_MeasuredWidth ||
        messageText->fontSize != m_MeasuredSize) {
        m_MeasuredText = messageText->text();
        m_MeasuredWidth = width;
        m_MeasuredSize = messageText->fontSize;
        m_MeasuredHeight = messageText->PreferredHeight(width);
        if (messageScroll) messageScroll->SetVerticalNormalizedPosition(1); // a new text starts at its top
    }
    return m_MeasuredHeight;
}

float PopUpBoxFitter::MessageAreaHeight(float canvasHeight) {
    auto* box = GetComponent<Engine::RectTransform>();
    auto* layout = GetComponent<Engine::VerticalLayoutGroup>();
    if (!box || !layout || !messageText || !messageScroll) return 0;
    const float width = box->size().x - layout->padding.horizontal();
    const float text = TextHeight(width);

    // What the rest of the box takes: its padding, the other rows and the gaps between rows.
    float others = layout->padding.vertical();
    int rows = 0;
    for (auto& child : gameObject().children()) {
        if (!child->IsActiveSelf() || child->IsMarkedForDestroy()) continue;
        auto* rect = child->GetComponent<Engine::RectTransform>();
        auto* element = child->GetComponent<Engine::LayoutElement>();
        if (!rect || (element && element->ignoreLayout)) continue;
        ++rows;
        if (child.get() == &messageScroll->gameObject()) continue;
        others += layout->childControlHeight ? Engine::LayoutGroup::PreferredSizeOf(*rect, width).y
                                             : rect->size().y;
    }
    others += layout->spacing * static_cast<float>(std::max(0, rows - 1));
    const float room = std::max(minimumMessageArea, canvasHeight - 2 * screenMargin - others);
    m_Scrolls = text > room;
    return std::min(text, room);
}

void PopUpBoxFitter::LateUpdate() {
    auto* box = GetComponent<Engine::RectTransform>();
    Engine::Canvas* canvas = box ? box->rootCanvas() : nullptr;
    if (!canvas || !messageArea || !messageBlock || !messageText) return;
    const float area = MessageAreaHeight(canvas->size().y);
    messageArea->preferredHeight = area;
    messageBlock->preferredHeight = m_MeasuredHeight;
    // A short message sits in the middle of the box; a long one reads from the left, like a page.
    messageText->alignment = m_Scrolls ? Engine::TextAnchor::UpperLeft : Engine::TextAnchor::MiddleCenter;
    if (messageScroll) messageScroll->vertical = m_Scrolls;
    if (scrollIndicator) {
        scrollIndicator->gameObject().SetActive(m_Scrolls);
        if (m_Scrolls && m_MeasuredHeight > 0) {
            const float bar = std::max(minimumIndicator, area * area / m_MeasuredHeight);
            const float read = 1 - (messageScroll ? messageScroll->verticalNormalizedPosition() : 1);
            scrollIndicator->sizeDelta.y = bar;
            scrollIndicator->anchoredPosition.y = -read * (area - bar);
        }
    }
}

} // namespace Zentrel::Framework::UI
