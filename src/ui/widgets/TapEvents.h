#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace Zentrel::Framework::UI {

// Tells a single tap from a double tap on its widget: two presses closer than
// `timeBetweenTaps` raise one double tap; a lone press raises a single tap that long after it.
class TapEvents : public Engine::Component, public Engine::PointerHandler {
public:
    Engine::UiEvent<> OnSingleTap;
    Engine::UiEvent<> OnDoubleTap;
    unsigned InteractingLayers = ~0u; // bit n: layer n counts
    float firstTapTime = 0;
    float timeBetweenTaps = 0.2f;
    bool doubleTapInitialized = false;

    unsigned AcceptedPointerEvents() const override { return Down; }
    void OnPointerDown(const Engine::PointerEvent& e) override;
    void SingleTap();
    void DoubleTap();
};

} // namespace Zentrel::Framework::UI
