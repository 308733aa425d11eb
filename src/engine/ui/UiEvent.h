#pragma once

#include "engine/core/Event.h"

#include <functional>

namespace Engine {

// A widget's event as scenes wire it: each listener is held by whoever it calls into and goes
// with it; listeners are called in the order added.
template <typename... Args> class UiEvent {
public:
    // Listening for as long as the returned subscription lives.
    Subscription Listen(std::function<void(Args...)> fn) { return m_Event.Listen(std::move(fn)); }
    std::size_t listenerCount() const { return m_Event.Count(); }
    void Invoke(Args... args) const { m_Event.Invoke(args...); }

private:
    Event<Args...> m_Event;
};

} // namespace Engine
