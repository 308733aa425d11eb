#include "engine/storage/Paths.h"

#include "engine/core/AppIdentity.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#ifndef ZENTREL_ASSETS_DIR
#define ZENTREL_ASSETS_DIR "assets"
#endif

namespace Engine {
namespace {

struct PathState {
    std::mutex mutex;
    std::optional<std::string> data, config, resources;
};

PathState& State() {
    static PathState s;
    return s;
}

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
        if (const char* v = std::getenv("ZENTREL_ASSETS"); v && *v)
            State().resources = v;
        else
            State().resources = ZENTREL_ASSETS_DIR;
    }
    return *State().resources;
}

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
