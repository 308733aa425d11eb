/*
 * Carries an error answer as a number and two texts; JsonMembers lists the capitalised keys, which
 * the exact reader matches letter for letter.
 */
#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace Zentrel::Framework::Data {

struct ApiErrorResponse {
    std::int32_t Code = 0;
    std::string Message;
    std::string Tag;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("Code", &ApiErrorResponse::Code),
                          Member("Message", &ApiErrorResponse::Message),
                          Member("Tag", &ApiErrorResponse::Tag)};
    }
};

} // namespace Zentrel::Framework::Data
