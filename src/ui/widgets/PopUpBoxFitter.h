#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <string>

namespace Zentrel::Framework::UI {

// Keeps the pop-up box on the screen whatever its message: the box grows with the text up to
// the screen's height less a margin; a longer text scrolls inside the message area, and the
// buttons below it always stay in view. Sits on the box, which a vertical layout group and a
// content size fitter size from its children.
class PopUpBoxFitter : public Engine::Component {
public:
    Engine::Ref<Engine::ScrollRect> messageScroll;   // the message area, a child of the box
    Engine::Ref<Engine::LayoutElement> messageArea;  // on the message area: the height it gets
    Engine::Ref<Engine::LayoutElement> messageBlock; // on the text: its full wrapped height
    Engine::Ref<Engine::Text> messageText;
    // A thin bar beside a message that scrolls: how much there is and where the reader is.
    Engine::Ref<Engine::RectTransform> scrollIndicator;
    float minimumIndicator = 60;
    float screenMargin = 80;        // canvas units kept free above and below the box
    float minimumMessageArea = 160; // on the smallest screens the message still shows a few lines

    // The height the message area gets on a canvas `canvasHeight` units high.
    float MessageAreaHeight(float canvasHeight);
    bool scrolls() const { return m_Scrolls; }

protected:
    void LateUpdate() override;

private:
    float TextHeight(float width);

    std::string m_MeasuredText;
    float m_MeasuredWidth = -1, m_MeasuredSize = -1, m_MeasuredHeight = 0;
    bool m_Scrolls = false;
};

} // namespace Zentrel::Framework::UI
