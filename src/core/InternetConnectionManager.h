#pragma once

namespace Zentrel::Framework::Managers {

// How the device reaches the internet right now.
class InternetConnectionManager {
public:
    enum class Status { Data = 0, Wifi = 1, N_A = 2 };

    static Status InternetConnectionState();
};

} // namespace Zentrel::Framework::Managers
