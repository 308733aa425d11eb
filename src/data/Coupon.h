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
    // What a code received on a product card adds: the code itself, the shop whose beacon the
    // request named (empty: any shop) and when it arrived (local time, "2026-12-30 21:50").
    std::string code;
    std::string shop;
    std::string received;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("id", &Coupon::id),
                          Member("name", &Coupon::name),
                          Member("discount", &Coupon::discount),
                          Member("imageUrl", &Coupon::imageUrl),
                          Member("code", &Coupon::code),
                          Member("shop", &Coupon::shop),
                          Member("received", &Coupon::received)};
    }
};

} // namespace Zentrel::Framework::Data
