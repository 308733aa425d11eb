/*
 * Tells taps apart with a delayed call: an accepted press schedules SingleTap, and a second press
 * in time cancels it and raises the double tap.
 */
#include "ui/widgets/TapEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Zentrel::Framework::UI {

void TapEvents::OnPointerDown(const Engine::PointerEvent& e) {
    int layer = e.hitObject ? e.hitObject->layer : gameObject().layer;
    // The range is checked first because shifting by a negative amount or by 32 or more is
    // undefined.
    if (layer < 0 || layer >= 32 || !(InteractingLayers & (1u << layer))) return;
    Invoke([this] { SingleTap(); }, timeBetweenTaps);
    float now = static_cast<float>(Engine::Time::time());
    if (doubleTapInitialized) {
        if (now - firstTapTime < timeBetweenTaps) {
            // This press has scheduled a single tap too, so both are pending. At 0.2 s, presses at
            // 1.00 and 1.15 land here.
            CancelInvoke();
            DoubleTap();
        }
        return;
    }
    doubleTapInitialized = true;
    firstTapTime = now;
}

void TapEvents::SingleTap() {
    Engine::Log::Info("Signle Tap");
    doubleTapInitialized = false;
    OnSingleTap.Invoke();
}

void TapEvents::DoubleTap() {
    Engine::Log::Info("Double Tap");
    doubleTapInitialized = false;
    OnDoubleTap.Invoke();
}

} // namespace Zentrel::Framework::UI
