#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

// A multicast callback: subscribers run in subscription order; subscribing or unsubscribing
// while it is raised is safe (a removed subscriber is not called again).
template <typename... Args> class Event {
public:
    using Id = int;

    Id Subscribe(std::function<void(Args...)> fn) {
        Id id = m_NextId++;
        m_Subscribers.push_back({id, std::make_shared<std::function<void(Args...)>>(std::move(fn)),
                                 std::make_shared<bool>(true)});
        return id;
    }
    void Unsubscribe(Id id) {
        for (auto& s : m_Subscribers)
            if (s.id == id) *s.live = false;
        std::erase_if(m_Subscribers, [&](const Entry& s) { return s.id == id; });
    }
    void Clear() {
        for (auto& s : m_Subscribers)
            *s.live = false;
        m_Subscribers.clear();
    }
    bool HasSubscribers() const { return !m_Subscribers.empty(); }
    std::size_t Count() const { return m_Subscribers.size(); }

    void Invoke(Args... args) const {
        auto snapshot = m_Subscribers;
        for (auto& s : snapshot)
            if (*s.live) (*s.fn)(args...);
    }

private:
    struct Entry {
        Id id;
        std::shared_ptr<std::function<void(Args...)>> fn;
        std::shared_ptr<bool> live;
    };
    std::vector<Entry> m_Subscribers;
    Id m_NextId = 1;
};

} // namespace Engine
