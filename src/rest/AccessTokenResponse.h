/*
 * Holds a decoded token answer and the table that ties its JSON names to fields; RestManager
 * copies the access and refresh tokens out of it.
 */
#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace Vextan::Rest {

// The token endpoint's answer (read ignoring letter case).
struct AccessTokenResponse {
    std::string AccessToken;
    std::int64_t ExpiresIn = 0;
    std::string TokenType;
    std::string Scope;
    std::string RefreshToken;

    // A name absent from the answer leaves its field at the default, so whoever uses the record
    // has to test AccessToken for being empty.
    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("access_token", &AccessTokenResponse::AccessToken),
                          Member("expires_in", &AccessTokenResponse::ExpiresIn),
                          Member("token_type", &AccessTokenResponse::TokenType),
                          Member("Scope", &AccessTokenResponse::Scope),
                          Member("refresh_token", &AccessTokenResponse::RefreshToken)};
    }
};

} // namespace Vextan::Rest
