/*
 * Carries one account as plain values; JsonMembers ties each JSON key to its field, and a key the
 * JSON lacks leaves the default written here.
 */
#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace Zentrel::Framework::Data {

struct Account {
    std::int32_t id = 0;
    std::string username;
    std::int32_t achievementPoints = 0;
    std::string level;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("id", &Account::id), Member("username", &Account::username),
                          Member("achievementPoints", &Account::achievementPoints),
                          Member("level", &Account::level)};
    }
};

} // namespace Zentrel::Framework::Data
