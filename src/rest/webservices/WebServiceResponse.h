/*
 * Holds the result number and message that web-service answers share, and names them for JSON
 * decoding.
 */
#pragma once

#include "data/JsonMember.h"
#include "rest/webservices/IWebServiceResponse.h"

#include <string>
#include <tuple>

namespace Vextan::WebServices {

struct WebServiceResponse : IWebServiceResponse {
    int Result = 0;
    std::string Message;

    int GetResult() const override { return Result; }
    const std::string& GetMessage() const override { return Message; }

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        // A derived answer that declares its own JsonMembers hides this one and must join this
        // list to its own.
        return std::tuple{Member("Result", &WebServiceResponse::Result),
                          Member("Message", &WebServiceResponse::Message)};
    }
};

} // namespace Vextan::WebServices
