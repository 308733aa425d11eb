#pragma once

#include <string>

namespace Vextan::WebServices {

// Where the web services live: the server's address and the API key that is the first part of
// every path.
class WebServicesSettings {
public:
    std::string serverUrl;
    std::string apiKey;

    const std::string& ServerUrl() const { return serverUrl; }
    const std::string& ApiKey() const { return apiKey; }

    // "{server}/{key}/"
    std::string Url() const;
    // "{server}/{key}/{action}?{parameters}"
    std::string GetUrlWithParams(const std::string& action, const std::string& parameters) const;
    // "{server}/{key}/{action}/{session}?{parameters}", without "?" when no parameters are given.
    std::string GetSessionUrl(const std::string& action, const std::string& sessionId,
                              const std::string& parameters = {}) const;
};

} // namespace Vextan::WebServices
