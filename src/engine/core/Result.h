#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace Engine {

// Why an operation failed, in words a user or a log can show. Converts to any `Result`:
//     if (!file) return Failure{"the file cannot be opened"};
struct Failure {
    std::string reason;
};

// What an operation that can fail on its input gives back: its value, or the reason it failed.
// Exceptions stay for broken invariants; reading the value of a failure is one.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_Value(std::move(value)) {}
    Result(Failure failure) : m_Error(std::move(failure.reason)) {}

    bool ok() const { return m_Value.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_Error; }

    T& value() & {
        Check();
        return *m_Value;
    }
    const T& value() const& {
        Check();
        return *m_Value;
    }
    T&& value() && {
        Check();
        return std::move(*m_Value);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    void Check() const {
        if (!m_Value) throw std::logic_error("the value of a failed operation was read: " + m_Error);
    }

    std::optional<T> m_Value;
    std::string m_Error;
};

// For an operation that gives nothing back but can fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_Failed(true), m_Error(std::move(failure.reason)) {}

    bool ok() const { return !m_Failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_Error; }

private:
    bool m_Failed = false;
    std::string m_Error;
};

} // namespace Engine
