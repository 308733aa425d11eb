#pragma once

#include <string>

namespace Engine {

// Transport limits shared by every request. Peer and host-name verification cannot be turned
// off; `caFile` only adds a trust anchor for a private certificate authority.
struct HttpSettings {
    double connectTimeoutSeconds = 15;
    // A transfer that moves no byte in either direction for this long ends with an error.
    double stallSeconds = 30;
    std::string caFile;
};

} // namespace Engine
