/*
 * Keeps a window of active cards around the viewport and pads the layout for the rest. SetCards
 * and AddCards store cards, invalidate the window and call LateUpdate, which then recomputes it as
 * the content scrolls. Setting `m_First` to -1 forces a full pass; otherwise an unchanged window
 * returns early.
 */
#include "ui/widgets/CardWindow.h"

#include <algorithm>
#include <cmath>

namespace Zentrel::Framework::UI {

void CardWindow::SetCards(std::vector<Engine::Ref<Engine::GameObject>> cards) {
    if (!m_Layout) return;
    // The layout's own padding, read once, before this window first changes it.
    if (!m_PaddingKnown) {
        m_Top = m_Layout->padding.top;
        m_Bottom = m_Layout->padding.bottom;
        m_PaddingKnown = true;
    }
    m_Cards = std::move(cards);
    m_Total = m_Cards.size();
    m_First = m_Last = -1;
    m_Layout->padding.top = m_Top;
    // With an empty list LateUpdate returns at once, so these restored values stay.
    m_Layout->padding.bottom = m_Bottom;
    LateUpdate();
}

void CardWindow::AddCards(std::vector<Engine::Ref<Engine::GameObject>> cards, std::size_t total) {
    if (!m_Layout) return;
    // Runs SetCards for its record of the layout's own padding, which LateUpdate adds to.
    if (m_Cards.empty()) SetCards({});
    for (auto& card : cards)
        m_Cards.push_back(std::move(card));
    m_Total = std::max(total, m_Cards.size());
    m_First = m_Last = -1;
    LateUpdate();
}

void CardWindow::LateUpdate() {
    if (!m_Layout || !m_Viewport || m_Cards.empty() || m_CardHeight <= 0) return;
    auto* content = gameObject().GetComponent<Engine::RectTransform>();
    if (!content) return;
    const float step = m_CardHeight + m_Layout->spacing;
    const float scrolled = std::max(0.0f, content->anchoredPosition.y);
    const float view = m_Viewport->size().y;
    const int count = static_cast<int>(m_Cards.size());
    const int total = static_cast<int>(m_Total);
    // With step 120, no top padding, margin 800, view 1000 and scroll 2400, first is floor(1600 /
    // 120) = 13 and last is ceil(4200 / 120) = 35.
    const int first =
        std::clamp(static_cast<int>(std::floor((scrolled - m_Margin - m_Top) / step)), 0, count - 1);
    const int last = std::clamp(static_cast<int>(std::ceil((scrolled + view + m_Margin - m_Top) / step)),
                                first, count - 1);
    if (first == m_First && last == m_Last) return;
    // Only the cards leaving or entering the window change: a long list is not walked a frame.
    const bool fresh = m_First < 0;
    const int lo = fresh ? 0 : std::min(first, m_First), hi = fresh ? count - 1 : std::max(last, m_Last);
    m_First = first;
    m_Last = last;
    for (int i = lo; i <= std::min(hi, count - 1); ++i)
        if (m_Cards[i]) m_Cards[i]->SetActive(i >= first && i <= last);
    m_Layout->padding.top = m_Top + first * step;
    // Counts to `total`, not to the cards made: 1000 in all with last 35 leaves 964 steps below.
    m_Layout->padding.bottom = m_Bottom + (total - 1 - last) * step;
}

} // namespace Zentrel::Framework::UI
