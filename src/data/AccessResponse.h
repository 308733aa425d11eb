#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace Zentrel::Framework::Data {

// The answer of a session-id login; kept for that older interface, read by nothing.
struct AccessResponse {
    std::int32_t Result = 0;
    std::string SessionId;
    std::string Message;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("Result", &AccessResponse::Result),
                          Member("SessionId", &AccessResponse::SessionId),
                          Member("Message", &AccessResponse::Message)};
    }
};

} // namespace Zentrel::Framework::Data
