#pragma once

#include "engine/ui/PointerEvent.h"

namespace Engine {

// Implemented by components that react to the pointer. The event system sends each event to
// the nearest object, from the one hit up through its parents, whose handler accepts that kind.
class PointerHandler {
public:
    enum Kind : unsigned {
        Enter = 1,
        Exit = 2,
        Down = 4,
        Up = 8,
        Click = 16,
        BeginDrag = 32,
        Drag = 64,
        EndDrag = 128,
        Scroll = 256
    };

    virtual ~PointerHandler() = default;
    virtual unsigned AcceptedPointerEvents() const = 0;

    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnScroll(const PointerEvent&) {}
};

} // namespace Engine
