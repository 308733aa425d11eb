/*
 * Picks the default database path from the environment. A variable set to nothing counts as unset,
 * and without a home folder the current directory is the base.
 */
#include "BackendOptions.h"

#include <cstdlib>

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

} // namespace Zentrel::Backend
