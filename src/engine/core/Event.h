#pragma once

#include "engine/core/Subscription.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

// A multicast callback: subscribers run in subscription order; subscribing or unsubscribing
// while it is raised is safe (a removed subscriber is not called again). A copy starts with no
// subscribers: they belong to the event they subscribed to.
template <typename... Args> class Event {
public:
    using Id = int;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    // Subscribed for as long as the returned subscription lives (hold it in the component).
    Subscription Listen(std::function<void(Args...)> fn) {
        Id id = m_State->nextId++;
        m_State->entries.push_back({id, std::make_shared<std::function<void(Args...)>>(std::move(fn)),
                                    std::make_shared<bool>(true)});
        return Subscription([weak = std::weak_ptr<State>(m_State), id] {
            if (auto state = weak.lock()) Remove(*state, id);
        });
    }

    // Drops every subscriber: for run-wide events that start empty with each engine.
    void Clear() {
        for (auto& s : m_State->entries)
            *s.live = false;
        m_State->entries.clear();
    }
    bool HasSubscribers() const { return !m_State->entries.empty(); }
    std::size_t Count() const { return m_State->entries.size(); }

    void Invoke(Args... args) const {
        auto snapshot = m_State->entries;
        for (auto& s : snapshot)
            if (*s.live) (*s.fn)(args...);
    }

private:
    struct Entry {
        Id id;
        std::shared_ptr<std::function<void(Args...)>> fn;
        std::shared_ptr<bool> live;
    };
    struct State {
        std::vector<Entry> entries;
        Id nextId = 1;
    };
    static void Remove(State& state, Id id) {
        for (auto& s : state.entries)
            if (s.id == id) *s.live = false;
        std::erase_if(state.entries, [&](const Entry& s) { return s.id == id; });
    }

    // Shared with the subscriptions, which may outlive the event.
    std::shared_ptr<State> m_State = std::make_shared<State>();
};

} // namespace Engine
