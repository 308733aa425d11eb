/*
 * Works out from the kernel's network files whether the device has a way out, and whether that way
 * is a local network or a mobile carrier's. The route tables are read first and give the set of
 * interfaces that own a default route. The interface folder is then walked, and an entry counts
 * when it is in that set and its link is up. The paths sit in one process-wide object that can be
 * swapped and restored, without a lock, so swap them while no other thread is asking for the
 * status.
 */
#include "engine/device/NetworkReachability.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace Engine {
namespace {

struct Roots {
    std::string net = "/sys/class/net";
    std::string route4 = "/proc/net/route";
    std::string route6 = "/proc/net/ipv6_route";
};

Roots& Shared() {
    static Roots roots;
    return roots;
}

// A file that is missing or cannot be read gives an empty string, which the callers treat as "no
// routes" or "not up" rather than as an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string FirstLine(const std::filesystem::path& path) {
    std::string text = ReadFile(path);
    // These files end their value with a newline; left in place, "up\n" would never equal "up".
    auto end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

std::set<std::string> DefaultRouteInterfaces() {
    std::set<std::string> names;
    std::istringstream v4(ReadFile(Shared().route4));
    std::string line;
    std::getline(v4, line); // column titles
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask) {
            // A default route has both destination and mask zero. With destination 0000A8C0 and
            // mask 00FFFFFF the row is an ordinary subnet route and is passed over.
            if (destination == "00000000" && mask == "00000000") names.insert(iface);
        }
    }
    std::istringstream v6(ReadFile(Shared().route6));
    // This table has no title line, so reading starts at the first row. The destination is 32 hex
    // digits and its prefix length two, so "::/0" reads as 32 zeros and "00".
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string dest, destLen, src, srcLen, next, metric, ref, use, flags, iface;
        if (fields >> dest >> destLen >> src >> srcLen >> next >> metric >> ref >> use >> flags >> iface) {
            if (dest == std::string(32, '0') && destLen == "00" && iface != "lo") names.insert(iface);
        }
    }
    return names;
}

bool IsUp(const std::filesystem::path& dir) {
    const std::string state = FirstLine(dir / "operstate");
    if (state == "up") return true;
    // Point-to-point links (modems, tunnels) often report "unknown" while carrying traffic.
    return state == "unknown" && FirstLine(dir / "carrier") == "1";
}

bool IsCarrierLink(const std::string& name, const std::filesystem::path& dir) {
    if (ReadFile(dir / "uevent").find("DEVTYPE=wwan") != std::string::npos) return true;
    // The names are a fallback for drivers that set no DEVTYPE. Searching backwards from position
    // 0 matches at the start alone: "wwp0s20" counts, "my-ppp" does not.
    for (const char* prefix : {"wwan", "wwp", "rmnet", "ppp", "ccmni"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

} // namespace

void NetworkReachability::SetRoots(const std::string& sysClassNet, const std::string& ipv4Routes,
                                   const std::string& ipv6Routes) {
    Shared() = Roots{sysClassNet, ipv4Routes, ipv6Routes};
}

void NetworkReachability::ResetRoots() {
    Shared() = Roots{};
}

Reachability NetworkReachability::Status() {
    namespace fs = std::filesystem;
    const std::set<std::string> routed = DefaultRouteInterfaces();
    bool carrier = false;
    std::error_code ec;
    // With `ec` passed in, a folder that cannot be opened gives an empty walk instead of an
    // exception, and the result is NotReachable.
    for (const auto& entry : fs::directory_iterator(Shared().net, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "lo" || FirstLine(entry.path() / "type") == "772") continue;
        if (!routed.count(name) || !IsUp(entry.path())) continue;
        // A local network settles the answer at once. A carrier link is merely remembered, because
        // entries come in no fixed order and a local one may still follow.
        if (!IsCarrierLink(name, entry.path())) return Reachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? Reachability::ReachableViaCarrierDataNetwork : Reachability::NotReachable;
}

} // namespace Engine
