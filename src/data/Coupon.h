/*
 * Carries one coupon; discount is text, so the case-insensitive reader also takes a JSON number
 * there, while the exact reader demands a string.
 */
#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace Zentrel::Framework::Data {

struct Coupon {
    std::int32_t id = 0;
    std::string name;
    std::string discount;
    std::string imageUrl;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("id", &Coupon::id), Member("name", &Coupon::name),
                          Member("discount", &Coupon::discount), Member("imageUrl", &Coupon::imageUrl)};
    }
};

} // namespace Zentrel::Framework::Data
