/*
 * Extends the common web-service answer with a session id and a user role for JSON decoding.
 */
#pragma once

#include "data/JsonMember.h"
#include "rest/webservices/UserRole.h"
#include "rest/webservices/WebServiceResponse.h"

#include <string>
#include <tuple>

namespace Vextan::WebServices {

struct LoginResponse : WebServiceResponse {
    std::string SessionId;
    // The member has the same name as its type, so the type is written qualified.
    WebServices::UserRole UserRole = WebServices::UserRole::Unknown;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        // Inherited members come first: Result, Message, SessionId, UserRole.
        return std::tuple_cat(WebServiceResponse::JsonMembers(),
                              std::tuple{Member("SessionId", &LoginResponse::SessionId),
                                         Member("UserRole", &LoginResponse::UserRole)});
    }
};

} // namespace Vextan::WebServices
