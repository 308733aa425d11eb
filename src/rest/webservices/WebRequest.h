#pragma once

#include "rest/webservices/HttpAction.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Vextan::WebServices {

// One queued request of the web-services client and its three outcomes; exactly one of them
// is called (an absent one is skipped).
struct WebRequest {
    HttpAction httpAction = HttpAction::Get;
    std::string url;
    std::function<void(const std::string&)> onSuccess;                    // 200, with the body
    std::function<void(const std::string&)> onUnauthorized;               // 401, with the body
    std::function<void(std::int64_t status, const std::string&)> onError; // anything else
    std::optional<std::map<std::string, std::string>> data;               // form fields of a POST
};

} // namespace Vextan::WebServices
