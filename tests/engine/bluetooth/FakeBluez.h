#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ZentrelTest {

// A private D-Bus daemon of the test's own, optionally with python-dbusmock's BlueZ on it: the
// real wire protocol and BlueZ's interfaces, with no radio and nothing of the machine's.
class FakeBluez {
public:
    // Null with the reason in `why` when dbus-daemon or python3-dbusmock is missing.
    static std::unique_ptr<FakeBluez> Start(bool withBluez, std::string& why);
    ~FakeBluez();
    FakeBluez(const FakeBluez&) = delete;
    FakeBluez& operator=(const FakeBluez&) = delete;

    const std::string& address() const { return m_Address; }

    // An adapter "hci0"; returns its object path.
    std::string AddAdapter(bool powered = true);
    bool AdapterPowered();
    void SetAdapterPowered(bool on);
    // A device that BlueZ has just heard, at -79 dBm; returns its object path.
    std::string AddDevice(const std::string& address, const std::string& name);
    void SetRssi(const std::string& devicePath, std::int16_t rssi);
    void RemoveDevice(const std::string& devicePath);

    // How often the adapter was asked `method` ("StartDiscovery", ...).
    int Calls(const std::string& method);
    // The last discovery filter the adapter was given, as "key=value" lines in key order.
    std::string LastDiscoveryFilter();
    void ClearCalls();

private:
    FakeBluez() = default;
    bool WaitForName(const std::string& name, double seconds);
    std::unique_ptr<sdbus::IProxy> Proxy(const std::string& path);

    pid_t m_Daemon = -1;
    pid_t m_Mock = -1;
    std::string m_Address;
    std::unique_ptr<sdbus::IConnection> m_Connection;
    std::string m_Adapter;
};

} // namespace ZentrelTest
