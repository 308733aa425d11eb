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
    // The whole of a call (a short JSON exchange) must end within this, so a
    // server that answers a few bytes a second cannot hold it, or the calls
    // queued behind it, for ever.
    double callDeadlineSeconds = 30;
    // A media download may take as long as it needs while it moves: it ends
    // only when it brings fewer than this many bytes a second over a whole window.
    long mediaMinBytesPerSecond = 1024;
    double mediaRateWindowSeconds = 20;
    std::string caFile;
};

} // namespace Engine
