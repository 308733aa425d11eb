/*
 * Runs a dbus-daemon child, reads the address it prints through a pipe, and puts that address in
 * DBUS_SESSION_BUS_ADDRESS, so processes spawned later inherit it through environ. Helper
 * processes are then started one at a time, each polled for until its bus name has an owner.
 * Destruction stops the helpers before the daemon they talk to, then puts the variable back.
 */
#include "PrivateSessionBus.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ZentrelTest {

namespace {

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1) {
    std::vector<char*> argv;
    // posix_spawnp wants mutable char pointers, so argv points into this copy, which must stay
    // alive and unchanged until the spawn returns.
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    // A failed spawn leaves -1 here, and kill would take -1 or 0 as a whole set of processes
    // rather than one child.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

} // namespace

PrivateSessionBus::PrivateSessionBus() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_Daemon = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"}, fds[1]);
    ::close(fds[1]);
    std::string line;
    char c = 0;
    // The parent's write end is closed by now, so a daemon that exits without printing gives end
    // of file instead of blocking here.
    while (m_Daemon > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    ::close(fds[0]);
    if (line.empty()) return;
    m_Address = line;
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        m_HadPrevious = true;
        m_PreviousAddress = previous;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_Address.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    for (pid_t pid : m_Services)
        Stop(pid);
    Stop(m_Daemon);
    if (m_HadPrevious)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_PreviousAddress.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool PrivateSessionBus::HasOwner(const std::string& name) const {
    try {
        auto connection = sdbus::createSessionBusConnectionWithAddress(m_Address);
        auto proxy = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool owned = false;
        proxy->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(name)
            .storeResultsTo(owned);
        return owned;
    } catch (const sdbus::Error&) {
        // A bus that cannot be reached counts as "not owned", so StartService simply polls again.
        return false;
    }
}

bool PrivateSessionBus::StartService(const std::vector<std::string>& argv, const std::string& name) {
    pid_t pid = Spawn(argv);
    if (pid <= 0) return false;
    // Recorded before the wait, so a service that never takes its name is still stopped by the
    // destructor.
    m_Services.push_back(pid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (HasOwner(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace ZentrelTest
