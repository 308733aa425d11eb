/*
 * Holds two texts that describe an error, with their JSON keys spelled with capitals, just as the
 * fields are.
 */
#pragma once

#include "data/JsonMember.h"

#include <string>
#include <tuple>

namespace Zentrel::Framework::Data {

struct OauthErrorResponse {
    std::string Error;
    std::string Description;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("Error", &OauthErrorResponse::Error),
                          Member("Description", &OauthErrorResponse::Description)};
    }
};

} // namespace Zentrel::Framework::Data
