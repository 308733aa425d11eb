#include "ui/panels/AccountErrorText.h"

#include "data/JsonManager.h"
#include "localisation/LocalisationManager.h"
#include "ui/panels/ServerText.h"

namespace Zentrel::Framework::UI {

using Vextan::Rest::RestUtil;

std::string AccountErrorText::From(const RestUtil::RestCallError& error) {
    std::string text;
    auto append = [&](const std::string& line) {
        if (line.empty()) return;
        // Only between lines: a body without "message" does not start with an empty line.
        if (!text.empty()) text += '\n';
        text += ServerText::Localised(line);
    };
    if (auto body = Vextan::Utils::JsonManager::DeserializedJson<RestUtil::RestAccountCallError>(error.Raw)) {
        append(body->message);
        for (const auto& [field, texts] : body->modelState)
            for (const auto& line : texts)
                append(line);
    }
    if (!text.empty()) return text;
    if (error.Response && !error.Response->Message.empty())
        return ServerText::Localised(error.Response->Message);
    if (!error.Description.empty()) return error.Description;
    // No status but the transport's own words: nothing answered. A refused 401 without a refresh
    // token also comes with no status, but with no words either.
    const bool unreachable = error.Code == 0 && !error.Error.empty();
    return Vextan::Localisation::LocalisationManager::T(unreachable ? "ACCOUNT-SERVER-UNREACHABLE"
                                                                    : "ACCOUNT-REQUEST-FAILED");
}

} // namespace Zentrel::Framework::UI
