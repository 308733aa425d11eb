/*
 * Works out the app's data, config, assets and pictures folders and keeps the answers in one
 * process-wide state behind a mutex. A getter fills its slot on the first call, so later changes
 * to the environment go unnoticed. A setter fills the same slot: called before the getter it
 * bypasses the lookup, called after it replaces the cached answer.
 */
#include "engine/storage/Paths.h"

#include "engine/core/AppIdentity.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#ifndef ZENTREL_ASSETS_DIR
// Being relative, this fallback is resolved against the process's working directory.
#define ZENTREL_ASSETS_DIR "assets"
#endif

namespace Engine {
namespace {

struct PathState {
    std::mutex mutex;
    std::optional<std::string> data, config, resources, pictures;
};

// A function-local static is built on first use, so paths can be asked for even while other
// globals are being initialised.
PathState& State() {
    static PathState s;
    return s;
}

// A variable set to an empty string counts as unset. With XDG_DATA_HOME unset and HOME=/home/u,
// the data folder is /home/u/.local/share followed by the app's folder; with neither, the
// temporary directory is the base.
std::string FromXdg(const char* variable, const char* fallbackUnderHome) {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* v = std::getenv(variable); v && *v)
        base = v;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / fallbackUnderHome;
    else
        base = fs::temp_directory_path();
    return (base / AppIdentity::Get().folder).string();
}

// An installed app keeps its assets in <prefix>/share/zentrel beside <prefix>/bin, wherever the
// prefix is; a build-tree app has no such folder and uses the source tree's.
std::optional<std::string> InstalledResources() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    // The first parent_path drops the program's name and the second drops bin: /opt/x/bin/app
    // leads to /opt/x/share/zentrel.
    const fs::path share = executable.parent_path().parent_path() / "share" / "zentrel";
    // Asking for a known file, not just the folder, keeps an unrelated or empty share/zentrel from
    // being chosen.
    if (!fs::is_regular_file(share / "AppSettings.json", ec)) return std::nullopt;
    return share.string();
}

// XDG_PICTURES_DIR="$HOME/Pictures" in the user's folders file, as xdg-user-dirs writes it.
std::string UserPictures() {
    namespace fs = std::filesystem;
    const char* home = std::getenv("HOME");
    const std::string homeDir = home && *home ? home : fs::temp_directory_path().string();
    fs::path config;
    if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v)
        config = v;
    else
        config = fs::path(homeDir) / ".config";
    std::ifstream in(config / "user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The size test rejects a line that stops at the opening quote, which would otherwise pass
        // for the closing one.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = homeDir + value.substr(5);
        // Empty and relative values are passed over and the search goes on, so the first absolute
        // one wins.
        if (!value.empty() && value.front() == '/') return value;
    }
    return (fs::path(homeDir) / "Pictures").string();
}

// Errors are dropped, so the path comes back even if the folder could not be made.
std::string Ensure(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace

std::string Paths::PersistentDataPath() {
    std::lock_guard lock(State().mutex);
    if (!State().data) State().data = FromXdg("XDG_DATA_HOME", ".local/share");
    return Ensure(*State().data);
}

std::string Paths::ConfigPath() {
    std::lock_guard lock(State().mutex);
    if (!State().config) State().config = FromXdg("XDG_CONFIG_HOME", ".config");
    return Ensure(*State().config);
}

std::string Paths::ResourcesPath() {
    std::lock_guard lock(State().mutex);
    if (!State().resources) {
        if (const char* v = std::getenv("ZENTREL_ASSETS_DIR"); v && *v)
            State().resources = v;
        else if (auto installed = InstalledResources())
            State().resources = *installed;
        else
            State().resources = ZENTREL_ASSETS_DIR;
    }
    return *State().resources;
}

std::string Paths::PicturesPath() {
    std::lock_guard lock(State().mutex);
    if (!State().pictures) State().pictures = UserPictures();
    return *State().pictures;
}

void Paths::SetPicturesPath(const std::string& path) {
    std::lock_guard lock(State().mutex);
    State().pictures = path;
}

// Kept as given: the app's folder is not appended, though the getter still creates the directory.
void Paths::SetPersistentDataPath(const std::string& path) {
    std::lock_guard lock(State().mutex);
    State().data = path;
}

void Paths::SetConfigPath(const std::string& path) {
    std::lock_guard lock(State().mutex);
    State().config = path;
}

void Paths::SetResourcesPath(const std::string& path) {
    std::lock_guard lock(State().mutex);
    State().resources = path;
}

} // namespace Engine
