/*
 * Pairs a raw pointer with the target's shared alive flag and checks the flag before handing the
 * pointer out. Sharing the flag keeps it readable after the target's memory is gone.
 */
#pragma once

#include <memory>
#include <type_traits>

namespace Engine {

// A non-owning reference that reads as empty once its target has been destroyed.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_Target(target), m_Alive(target ? target->AliveFlag() : nullptr) {}
    // Converts from a reference to a derived type. Going through `Get` means a source whose target
    // is destroyed yields an empty reference.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)
        : m_Target(other.Get()), m_Alive(other.Get() ? other.Get()->AliveFlag() : nullptr) {}

    explicit operator bool() const { return m_Target && m_Alive && *m_Alive; }
    T* Get() const { return *this ? m_Target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        m_Target = nullptr;
        m_Alive.reset();
    }

    // Compares live targets, so two references to different destroyed objects are equal, and both
    // equal null.
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* m_Target = nullptr;
    std::shared_ptr<bool> m_Alive;
};

} // namespace Engine
