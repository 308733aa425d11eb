#pragma once

#include <string>

namespace Engine {

// Who the process runs for, as the app tells the engine once at start, before any engine or path
// is made: its name (window titles, keyring labels), the folder its files go under and the id its
// keys carry in the desktop keyring. The engine names no app itself: left unset, each is the
// executable's name.
struct AppIdentity {
    std::string name;
    std::string folder;
    std::string keyringId;

    static void Set(AppIdentity identity);
    static AppIdentity Get();
};

} // namespace Engine
