#pragma once

#include "beacons/BluetoothManager.h"
#include "data/Shop.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Zentrel::Framework::Beacons {

// Which shop's beacon a discount request names: the heard devices against the shops' beacon ids.
class ShopBeacon {
public:
    // One spelling for an address: letters and digits only, in capitals, so "c8-3a-35-10-00-02"
    // and "C8:3A:35:10:00:02" are the same beacon.
    static std::string NormaliseAddress(std::string_view address);

    // The `beaconId` of the shop whose beacon is nearest (strongest signal; on a tie the one heard
    // last, then the shop listed first), or empty when no heard device is a shop's beacon. Writes
    // the request's diagnostic lines for every device and shop it compares.
    static std::string Find(const std::map<std::string, Managers::BluetoothManager::SeenDevice>& devices,
                            const std::vector<Data::Shop>& shops);
};

} // namespace Zentrel::Framework::Beacons
