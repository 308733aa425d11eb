#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace ZentrelTest {

// A `dbus-daemon --session` of the test's own, made the session bus of this process while it
// lives, with any helper processes (a fake portal) started on it and stopped with it.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool ok() const { return !m_Address.empty(); }
    const std::string& address() const { return m_Address; }

    // Starts `argv` with this bus as its session bus, and waits (a few seconds at most) until
    // `name` has an owner on it.
    bool StartService(const std::vector<std::string>& argv, const std::string& name);
    bool HasOwner(const std::string& name) const;

private:
    std::string m_Address;
    std::string m_PreviousAddress;
    bool m_HadPrevious = false;
    pid_t m_Daemon = -1;
    std::vector<pid_t> m_Services;
};

} // namespace ZentrelTest
