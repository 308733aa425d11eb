/*
 * Pairs a product id with a coupon code and lists both under their JSON keys, so the JSON helpers
 * can read and write them.
 */
#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace Zentrel::Framework::Data {

struct ProductDiscount {
    std::int32_t productId = 0;
    std::string couponCode;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("productId", &ProductDiscount::productId),
                          Member("couponCode", &ProductDiscount::couponCode)};
    }
};

} // namespace Zentrel::Framework::Data
