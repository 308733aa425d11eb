/*
 * Holds the short catalogue form of a product as plain values, with one list that ties each field
 * to its JSON key.
 */
#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace Zentrel::Framework::Data {

// One entry of the product catalogue (read ignoring letter case).
struct ProductInfo {
    std::int32_t productId = 0;
    std::string name;
    std::int32_t discount = 0; // percent
    std::string image;         // the marker picture
    std::string cover;
    std::string info;
    // Not optional, so unlike the assets of a Product, an absent list and an empty one look the
    // same.
    std::vector<std::int32_t> storeIds;
    // The writer uses this capital M, while Product's key is `markerWidth`.
    std::int32_t MarkerWidth = 0; // centimetres

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{
            Member("productId", &ProductInfo::productId), Member("name", &ProductInfo::name),
            Member("discount", &ProductInfo::discount),   Member("image", &ProductInfo::image),
            Member("cover", &ProductInfo::cover),         Member("info", &ProductInfo::info),
            Member("storeIds", &ProductInfo::storeIds),   Member("MarkerWidth", &ProductInfo::MarkerWidth)};
    }
};

} // namespace Zentrel::Framework::Data
