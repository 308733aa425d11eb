/*
 * Matches heard devices to shops by normalised address and keeps the best match in a single pass
 * over all pairs.
 */
#include "beacons/ShopBeacon.h"

#include "engine/core/Log.h"

#include <cctype>

namespace Zentrel::Framework::Beacons {

std::string ShopBeacon::NormaliseAddress(std::string_view address) {
    std::string normal;
    normal.reserve(address.size());
    // Unsigned, because `std::isalnum` and `std::toupper` are undefined for negative character
    // values.
    for (unsigned char c : address)
        if (std::isalnum(c)) normal.push_back(static_cast<char>(std::toupper(c)));
    return normal;
}

std::string ShopBeacon::Find(const std::map<std::string, Managers::BluetoothManager::SeenDevice>& devices,
                             const std::vector<Data::Shop>& shops) {
    std::string beacon;
    const Managers::BluetoothManager::SeenDevice* nearest = nullptr;
    for (const auto& [address, device] : devices) {
        Engine::Log::Info("Requesting discount device {0}", address);
        const std::string heard = NormaliseAddress(address);
        for (const auto& shop : shops) {
            Engine::Log::Info("Requesting discount shop {0}", shop.beaconId);
            // Without the empty check, an address with no letters or digits would match a shop
            // that has no beacon id.
            if (heard.empty() || heard != NormaliseAddress(shop.beaconId)) continue;
            // Signal strengths are negative, so -60 beats -75. Both comparisons are strict, so on
            // a full tie the earlier match stays.
            const bool closer = !nearest || device.rssi > nearest->rssi ||
                                (device.rssi == nearest->rssi && device.lastSeen > nearest->lastSeen);
            if (closer) {
                nearest = &device;
                // The backend knows the beacon by the shop's own spelling of it.
                beacon = shop.beaconId;
            }
        }
    }
    return beacon;
}

} // namespace Zentrel::Framework::Beacons
