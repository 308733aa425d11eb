#pragma once

#include "engine/core/Event.h"

#include <functional>

namespace Engine {

// A widget's event as scenes wire it: listeners added one by one, removed one by one or all
// at once, called in the order added.
template <typename... Args> class UiEvent {
public:
    using ListenerId = typename Event<Args...>::Id;

    // Listening for as long as the returned subscription lives.
    Subscription Listen(std::function<void(Args...)> fn) { return m_Event.Listen(std::move(fn)); }
    // For listeners that live as long as the widget (or are removed by hand).
    ListenerId AddListener(std::function<void(Args...)> fn) { return m_Event.Subscribe(std::move(fn)); }
    void RemoveListener(ListenerId id) { m_Event.Unsubscribe(id); }
    void RemoveAllListeners() { m_Event.Clear(); }
    std::size_t listenerCount() const { return m_Event.Count(); }
    void Invoke(Args... args) const { m_Event.Invoke(args...); }

private:
    Event<Args...> m_Event;
};

} // namespace Engine
