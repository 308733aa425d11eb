/*
 * Runs a private dbus-daemon and, if asked, a python-dbusmock BlueZ as child processes, then
 * drives the mock over a connection of its own. Start brings them up in order: daemon, address
 * read from its output, connection, mock, and last the wait for the mock's bus name. Setters push
 * state into the mock, while the call counters read back the log that the mock keeps of what the
 * code under test asked. AddAdapter has to come before the methods that talk to the adapter, since
 * they use the path it stores.
 */
#include "FakeBluez.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

#ifndef ZENTREL_DBUSMOCK_PYTHON
#define ZENTREL_DBUSMOCK_PYTHON "/usr/bin/python3"
#endif

namespace ZentrelTest {

namespace {

constexpr const char* MOCK = "org.freedesktop.DBus.Mock";
constexpr const char* BLUEZ_MOCK = "org.bluez.Mock";
constexpr const char* ADAPTER = "org.bluez.Adapter1";

// Starts a program found on PATH and returns its pid, or -1 if it could not be spawned. Standard
// output goes to `stdoutFd`, or to /dev/null when that is negative. `extraEnv` is placed ahead of
// the inherited environment, so a lookup that takes the first match finds the override.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stdoutFd) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = extraEnv;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    // Pointers are taken only once envStrings is complete, because growing it could move the
    // strings they point into.
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Both chat about their environment (fd limits, every mocked call); a failure shows as a
    // missing address or name instead.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Ends a child and waits for it, so no zombie is left. The guard matters: kill with -1 would
// signal every process the user may signal. Resetting the pid makes a second call do nothing.
void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// Returns one line without its newline, or an empty string on timeout, end of file or a read
// error; a partial line is dropped. Polling in 50 ms slices before each one-byte read keeps a
// silent child from blocking past the deadline.
std::string ReadLine(int fd, double seconds) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line.push_back(c);
    }
    return {};
}

} // namespace

std::unique_ptr<FakeBluez> FakeBluez::Start(bool withBluez, std::string& why) {
    // Owned from the start, so each early return below runs the destructor and stops whatever has
    // been spawned by then. The constructor is private, which rules out make_unique.
    std::unique_ptr<FakeBluez> bus(new FakeBluez());
    int out[2];
    if (::pipe(out) != 0) {
        why = "no pipe";
        return nullptr;
    }
    bus->m_Daemon =
        Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"}, {}, out[1]);
    ::close(out[1]);
    // The write end is already closed on this side, so a daemon that exits early gives end of file
    // at once instead of a five-second wait.
    bus->m_Address = bus->m_Daemon > 0 ? ReadLine(out[0], 5) : std::string{};
    ::close(out[0]);
    if (bus->m_Address.empty()) {
        why = "dbus-daemon did not start (package dbus-daemon)";
        return nullptr;
    }
    try {
        bus->m_Connection = sdbus::createSessionBusConnectionWithAddress(bus->m_Address);
    } catch (const sdbus::Error& e) {
        why = "cannot reach the private bus: " + e.getMessage();
        return nullptr;
    }
    if (!withBluez) return bus;
    // The variable makes the private daemon the mock's system bus, which is where BlueZ lives.
    bus->m_Mock = Spawn({ZENTREL_DBUSMOCK_PYTHON, "-m", "dbusmock", "--template", "bluez5"},
                        {"DBUS_SYSTEM_BUS_ADDRESS=" + bus->m_Address}, -1);
    if (bus->m_Mock <= 0 || !bus->WaitForName("org.bluez", 10)) {
        why = "the BlueZ mock did not start (package python3-dbusmock)";
        return nullptr;
    }
    return bus;
}

// Goes in reverse order of Start: the connection and the mock leave the bus before the daemon
// goes.
FakeBluez::~FakeBluez() {
    m_Connection.reset();
    Stop(m_Mock);
    Stop(m_Daemon);
}

bool FakeBluez::WaitForName(const std::string& name, double seconds) {
    auto dbus = sdbus::createProxy(*m_Connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        bool has = false;
        dbus->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(name)
            .storeResultsTo(has);
        if (has) return true;
        int status = 0;
        // A mock that has already exited will never take the name, so waiting ends early. This
        // waitpid has reaped it, and the pid is cleared so that Stop does not signal a number the
        // system may have given to another process.
        if (m_Mock > 0 && ::waitpid(m_Mock, &status, WNOHANG) == m_Mock) {
            m_Mock = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::unique_ptr<sdbus::IProxy> FakeBluez::Proxy(const std::string& path) {
    return sdbus::createProxy(*m_Connection, "org.bluez", path);
}

std::string FakeBluez::AddAdapter(bool powered) {
    std::string path;
    Proxy("/")
        ->callMethod("AddAdapter")
        .onInterface(BLUEZ_MOCK)
        .withArguments("hci0", "zentrel-test")
        .storeResultsTo(path);
    m_Adapter = path;
    // Needs m_Adapter, so the path is stored first.
    if (!powered) SetAdapterPowered(false);
    return path;
}

bool FakeBluez::AdapterPowered() {
    return Proxy(m_Adapter)->getProperty("Powered").onInterface(ADAPTER).get<bool>();
}

void FakeBluez::SetAdapterPowered(bool on) {
    // UpdateProperties belongs to the mock's control interface: it changes the value from BlueZ's
    // side and announces it with a PropertiesChanged signal.
    std::map<std::string, sdbus::Variant> props{{"Powered", sdbus::Variant(on)}};
    Proxy(m_Adapter)->callMethod("UpdateProperties").onInterface(MOCK).withArguments(ADAPTER, props);
}

std::string FakeBluez::AddDevice(const std::string& address, const std::string& name) {
    std::string path;
    Proxy("/")
        ->callMethod("AddDevice")
        .onInterface(BLUEZ_MOCK)
        .withArguments("hci0", address, name)
        .storeResultsTo(path);
    return path;
}

void FakeBluez::SetRssi(const std::string& devicePath, std::int16_t rssi) {
    // The variant keeps the 16-bit type, which is what BlueZ uses for RSSI; a plain int would go
    // out with another D-Bus signature.
    std::map<std::string, sdbus::Variant> props{{"RSSI", sdbus::Variant(rssi)}};
    Proxy(devicePath)
        ->callMethod("UpdateProperties")
        .onInterface(MOCK)
        .withArguments("org.bluez.Device1", props);
}

void FakeBluez::RemoveDevice(const std::string& devicePath) {
    Proxy(m_Adapter)
        ->callMethod("RemoveDevice")
        .onInterface(ADAPTER)
        .withArguments(sdbus::ObjectPath(devicePath));
}

namespace {
using Call = sdbus::Struct<std::uint64_t, std::string, std::vector<sdbus::Variant>>;
}

// Counts by name in the adapter's call log, which holds a time, a method and its arguments for
// each call since the last ClearCalls.
int FakeBluez::Calls(const std::string& method) {
    std::vector<Call> calls;
    Proxy(m_Adapter)->callMethod("GetCalls").onInterface(MOCK).storeResultsTo(calls);
    int n = 0;
    for (const auto& call : calls)
        if (std::get<1>(call) == method) ++n;
    return n;
}

// Walks the log backwards and stops at the newest filter call that has arguments. A filter of
// Transport "le" and DuplicateData true gives "DuplicateData=true" and then "Transport=le", each
// ending in a newline. A value that is neither string nor bool shows as its type signature, such
// as "(n)" for a 16-bit integer. The result is empty if no filter was set.
std::string FakeBluez::LastDiscoveryFilter() {
    std::vector<Call> calls;
    Proxy(m_Adapter)->callMethod("GetCalls").onInterface(MOCK).storeResultsTo(calls);
    std::ostringstream out;
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (std::get<1>(*it) != "SetDiscoveryFilter" || std::get<2>(*it).empty()) continue;
        auto filter = std::get<2>(*it)[0].get<std::map<std::string, sdbus::Variant>>();
        for (const auto& [key, value] : filter) {
            out << key << "=";
            if (value.containsValueOfType<std::string>())
                out << value.get<std::string>();
            else if (value.containsValueOfType<bool>())
                out << (value.get<bool>() ? "true" : "false");
            else
                out << "(" << value.peekValueType() << ")";
            out << "\n";
        }
        break;
    }
    return out.str();
}

void FakeBluez::ClearCalls() {
    Proxy(m_Adapter)->callMethod("ClearCalls").onInterface(MOCK);
}

} // namespace ZentrelTest
