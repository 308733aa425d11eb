/*
 * Holds one shop as plain text fields around an integer id, together with the table that ties
 * those fields to their JSON names.
 */
#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace Zentrel::Framework::Data {

// One shop (read ignoring letter case).
struct Shop {
    std::int32_t shopId = 0;
    std::string name;
    std::string description;
    std::string address;
    std::string workingHours;
    std::string url;
    std::string longtitude; // the backend's spelling
    std::string latitude;
    std::string beaconId;
    std::string googleMapUrl;
    std::string phone;
    std::string category;

    // Pairs each JSON name with the field it belongs to. A new field needs its own entry here, or
    // code that goes through this table will not see it. The misspelt `longtitude` has to stay in
    // the JSON name, since that is the key the backend uses.
    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("shopId", &Shop::shopId),
                          Member("name", &Shop::name),
                          Member("description", &Shop::description),
                          Member("address", &Shop::address),
                          Member("workingHours", &Shop::workingHours),
                          Member("url", &Shop::url),
                          Member("longtitude", &Shop::longtitude),
                          Member("latitude", &Shop::latitude),
                          Member("beaconId", &Shop::beaconId),
                          Member("googleMapUrl", &Shop::googleMapUrl),
                          Member("phone", &Shop::phone),
                          Member("category", &Shop::category)};
    }
};

} // namespace Zentrel::Framework::Data
