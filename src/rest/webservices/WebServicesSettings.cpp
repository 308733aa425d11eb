/*
 * Joins server, key and the call's own parts into URLs by plain formatting; no part is escaped or
 * checked here, so the caller escapes values first, as the login request does with its
 * credentials.
 */
#include "rest/webservices/WebServicesSettings.h"

#include <fmt/format.h>

namespace Vextan::WebServices {

std::string WebServicesSettings::Url() const {
    return fmt::format("{0}/{1}/", serverUrl, apiKey);
}

std::string WebServicesSettings::GetUrlWithParams(const std::string& action,
                                                  const std::string& parameters) const {
    return fmt::format("{0}/{1}/{2}?{3}", serverUrl, apiKey, action, parameters);
}

std::string WebServicesSettings::GetSessionUrl(const std::string& action, const std::string& sessionId,
                                               const std::string& parameters) const {
    // Session "42" without parameters ends the URL in "/42".
    if (parameters.empty()) return fmt::format("{0}/{1}/{2}/{3}", serverUrl, apiKey, action, sessionId);
    return fmt::format("{0}/{1}/{2}/{3}?{4}", serverUrl, apiKey, action, sessionId, parameters);
}

} // namespace Vextan::WebServices
