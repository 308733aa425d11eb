#pragma once

#include <string>

namespace Engine {

// Transport limits shared by every request. Peer and host-name verification cannot be turned
// off. `caFile`, when set, is the bundle of trusted authorities (for a backend with a private
// certificate authority); it replaces the system bundle.
struct HttpSettings {
    double connectTimeoutSeconds = 15;
    // A transfer that moves no byte in either direction for this long ends with an error.
    double stallSeconds = 30;
    std::string caFile;
};

} // namespace Engine
