#pragma once

#include <string>

namespace Engine {

enum class Reachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Whether, and how, the device reaches beyond itself: an interface that is up and carries a
// default route. A local network wins over a mobile carrier's when both are up.
class NetworkReachability {
public:
    static Reachability Status();
    // Tests point these at folders laid out like /sys/class/net and files like /proc/net/route
    // and /proc/net/ipv6_route.
    static void SetRoots(const std::string& sysClassNet, const std::string& ipv4Routes,
                         const std::string& ipv6Routes);
    static void ResetRoots();
};

} // namespace Engine
