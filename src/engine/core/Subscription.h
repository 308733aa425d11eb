#pragma once

#include <functional>
#include <utility>

namespace Engine {

// Keeps an observer or listener registered for as long as it lives: held by a component, it is
// removed with its host, with nothing to remove by hand. Move-only; `Reset` removes it early.
// It may outlive what it subscribed to (the removal then does nothing).
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : m_Remove(std::move(remove)) {}
    Subscription(Subscription&& other) noexcept : m_Remove(std::exchange(other.m_Remove, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            m_Remove = std::exchange(other.m_Remove, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    bool IsActive() const { return static_cast<bool>(m_Remove); }
    void Reset() {
        if (auto remove = std::exchange(m_Remove, {})) remove();
    }

private:
    std::function<void()> m_Remove;
};

} // namespace Engine
