#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <cstddef>
#include <vector>

namespace Zentrel::Framework::UI {

// On the content of a scrolling list of cards of one height: only the cards near the viewport
// stay active, and the layout's padding stands in for the others, so a list of a thousand
// cards lays out and draws what can be seen and keeps its full scroll length.
class CardWindow : public Engine::Component {
public:
    Engine::Ref<Engine::RectTransform> m_Viewport;
    Engine::Ref<Engine::VerticalLayoutGroup> m_Layout;
    float m_CardHeight = 0;
    // Cards kept on beyond each edge of the viewport, for a quick flick.
    float m_Margin = 800;

    // The cards in list order; an empty list lets the layout's own padding back.
    void SetCards(std::vector<Engine::Ref<Engine::GameObject>> cards);
    // Cards made after the first ones, for a list of `total` cards in all: the cards still to
    // come keep their place in the scroll length, so it does not grow while they are made.
    void AddCards(std::vector<Engine::Ref<Engine::GameObject>> cards, std::size_t total);

protected:
    void LateUpdate() override;

private:
    std::vector<Engine::Ref<Engine::GameObject>> m_Cards;
    std::size_t m_Total = 0;
    bool m_PaddingKnown = false;
    float m_Top = 0, m_Bottom = 0; // the layout's padding of its own
    int m_First = -1, m_Last = -1;
};

} // namespace Zentrel::Framework::UI
