/*
 * Finds shared modules on disk, opens them with `dlopen` and looks up symbols in them. `Load`
 * walks the folders of `SearchFolders` in order and keeps what it opened in a process-wide map, so
 * a later request for the same name gets the same module. The map and its mutex live in one
 * function-local static, built on first use.
 */
#include "engine/core/BackEndModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#ifndef ZENTREL_BUILD_MODULE_DIR
#define ZENTREL_BUILD_MODULE_DIR "lib/zentrel"
#endif

namespace Engine {
namespace {

struct Loaded {
    std::mutex mutex;
    // By name; a failed load is not remembered, so a module installed later is still found.
    std::map<std::string, std::unique_ptr<BackEndModule>, std::less<>> modules;
};

Loaded& State() {
    static Loaded state;
    return state;
}

} // namespace

BackEndModule::BackEndModule(std::string path, void* handle)
    : m_Path(std::move(path)), m_Handle(handle), m_Host{&Log::Write, &AppIdentity::Get} {}

std::vector<std::string> BackEndModule::SearchFolders() {
    namespace fs = std::filesystem;
    std::vector<std::string> folders;
    // A variable set to an empty string counts as unset.
    if (const char* v = std::getenv("ZENTREL_MODULE_DIR"); v && *v) folders.emplace_back(v);
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    // An executable at /opt/app/bin/run gives /opt/app/lib/zentrel.
    if (!ec) folders.push_back((executable.parent_path().parent_path() / "lib" / "zentrel").string());
    folders.emplace_back(ZENTREL_BUILD_MODULE_DIR);
    return folders;
}

Result<BackEndModule*> BackEndModule::Load(const std::string& name) {
    // Held through the whole load, so two threads asking for one name cannot both open it.
    std::lock_guard lock(State().mutex);
    auto& modules = State().modules;
    if (auto it = modules.find(name); it != modules.end()) return it->second.get();

    namespace fs = std::filesystem;
    const std::string file = name + ".so";
    std::string looked;
    for (const std::string& folder : SearchFolders()) {
        const fs::path path = fs::path(folder) / file;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            looked += (looked.empty() ? "" : ", ") + folder;
            continue;
        }
        // RTLD_LOCAL: two modules may bring libraries with clashing symbols, and neither should
        // see the other's.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but does not open ends the search with the loader's reason; later
        // folders are not tried.
        if (!handle) {
            const char* why = dlerror();
            return Failure{why ? why : path.string() + " could not be loaded"};
        }
        Log::Info("Loaded the back end {0}", path.string());
        auto& module = modules[name];
        module.reset(new BackEndModule(path.string(), handle));
        return module.get();
    }
    return Failure{file + " is in none of " + looked};
}

Result<void*> BackEndModule::Symbol(const char* symbol) const {
    dlerror();
    void* found = dlsym(m_Handle, symbol);
    if (!found) return Failure{m_Path + " has no " + symbol};
    return found;
}

} // namespace Engine
