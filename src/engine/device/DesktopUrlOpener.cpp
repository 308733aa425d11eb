/*
 * Opens a link through the desktop portal and falls back to a command only when the portal call
 * throws a D-Bus error. Both routes block the caller, the portal for a limited wait and the
 * command until it exits.
 */
#include "engine/device/DesktopUrlOpener.h"

#include "engine/core/Log.h"
#include "engine/device/PortalRequest.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Engine {

std::unique_ptr<UrlOpener> UrlOpener::CreateDesktop() {
    return std::make_unique<DesktopUrlOpener>();
}

bool DesktopUrlOpener::Open(const std::string& url) {
    // A portal answer of false is final: the command is not tried after it.
    if (auto opened = OpenWithPortal(url)) return *opened;
    return OpenWithCommand(url);
}

std::optional<bool> DesktopUrlOpener::OpenWithPortal(const std::string& url) {
    try {
        PortalRequest request;
        // The portal may ask the user which program to use; without an answer in time the
        // link counts as handed over.
        auto response = request.Call("org.freedesktop.portal.OpenURI", "OpenURI", url, {},
                                     std::chrono::seconds(5), nullptr);
        return !response || response->code == 0;
    } catch (const sdbus::Error& e) {
        Log::Info("No OpenURI portal ({0}); trying xdg-open", e.getName());
        return std::nullopt;
    }
}

bool DesktopUrlOpener::OpenWithCommand(const std::string& url) const {
    if (m_Fallback.empty()) return false;
    std::vector<std::string> args = m_Fallback;
    args.push_back(url);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must stay unchanged until the spawn. The
    // closing null marks the end of the vector.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error code directly, so errno is not consulted.
    if (int err = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ); err != 0) {
        Log::Warning("Could not start {0}: {1}", args[0], std::strerror(err));
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated; this also reaps the child process.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A command ended by a signal counts as failed, as does a nonzero exit code.
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) Log::Warning("{0} could not open the link", args[0]);
    return ok;
}

} // namespace Engine
