/*
 * Works out where the backend keeps its database and finds its sample catalogue when no option
 * says otherwise, from the environment and the executable's place.
 */
#include "BackendOptions.h"

#include <cstdlib>
#include <system_error>

namespace Zentrel::Backend {

std::filesystem::path BackendOptions::DefaultDatabaseFile() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (dataHome && *dataHome) {
        base = dataHome;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::current_path();
    }
    return base / "zentrel-backend" / "backend.db";
}

std::filesystem::path BackendOptions::DefaultSeedDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // /opt/z/bin/backend gives /opt/z/share/zentrel-backend; without a catalogue.json there,
        // the folder compiled in is used, as it is when the link cannot be read.
        const fs::path installed = executable.parent_path().parent_path() / "share" / "zentrel-backend";
        if (fs::is_regular_file(installed / "catalogue.json", ec)) return installed;
    }
    return ZENTREL_BACKEND_SEED_DIR;
}

} // namespace Zentrel::Backend
