#include "ui/panels/ServerText.h"

#include "localisation/LocalisationManager.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <array>
#include <string_view>
#include <utility>

namespace Zentrel::Framework::UI {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 33> Known{{
    {"The user name or password is incorrect.", "SERVER-WRONG-CREDENTIALS"},
    {"The account has not been confirmed yet.", "SERVER-NOT-CONFIRMED"},
    {"The user name and password are required.", "SERVER-CREDENTIALS-REQUIRED"},
    {"The refresh token is not valid.", "SERVER-SESSION-ENDED"},
    {"The refresh token has expired.", "SERVER-SESSION-ENDED"},
    {"The access token is missing, unknown or expired.", "SERVER-SESSION-ENDED"},
    {"The client is not recognised.", "SERVER-APP-UNKNOWN"},
    {"The request body is not a well-formed form.", "SERVER-REQUEST-REFUSED"},
    {"The request body is too large.", "SERVER-REQUEST-TOO-LARGE"},
    {"The server could not handle the request.", "SERVER-FAILED"},
    {"The user name is required.", "SERVER-USERNAME-REQUIRED"},
    {"The user name may be at most 32 characters long.", "SERVER-USERNAME-TOO-LONG"},
    {"The user name may hold only letters a-z, digits, '.', '_' and '-'.", "SERVER-USERNAME-CHARACTERS"},
    {"The user name is already taken.", "SERVER-USERNAME-TAKEN"},
    {"The name may be at most 100 characters long.", "SERVER-NAME-TOO-LONG"},
    {"The e-mail address is not valid.", "SERVER-EMAIL-INVALID"},
    {"An account with this e-mail address already exists.", "SERVER-EMAIL-TAKEN"},
    {"The password must be at least 6 characters long.", "SERVER-PASSWORD-TOO-SHORT"},
    {"The password may be at most 128 characters long.", "SERVER-PASSWORD-TOO-LONG"},
    {"The password must contain a digit.", "SERVER-PASSWORD-DIGIT"},
    {"The current password is not correct.", "SERVER-CURRENT-PASSWORD-WRONG"},
    {"The registration could not be completed.", "SERVER-REGISTRATION-FAILED"},
    {"The account could not be confirmed.", "SERVER-CONFIRMATION-FAILED"},
    {"The confirmation code is not valid or has expired.", "SERVER-CONFIRMATION-CODE-INVALID"},
    {"The password could not be changed.", "SERVER-PASSWORD-CHANGE-FAILED"},
    {"The reminder could not be sent.", "SERVER-REMINDER-FAILED"},
    {"The password could not be reset.", "SERVER-RESET-FAILED"},
    {"The reset code is not valid or has expired.", "SERVER-RESET-CODE-INVALID"},
    {"The account no longer exists.", "SERVER-ACCOUNT-GONE"},
    {"If an account has this e-mail address, its user name was sent to it.", "SERVER-USERNAME-REMINDER-SENT"},
    {"If the account exists, a reset code was sent to its e-mail address.", "SERVER-RESET-CODE-SENT"},
    {"The caption may be at most 500 characters long.", "SERVER-CAPTION-TOO-LONG"},
    {"The file is not a picture.", "SERVER-NOT-A-PICTURE"},
}};

} // namespace

std::string ServerText::KeyOf(const std::string& serverText) {
    for (const auto& [text, key] : Known)
        if (serverText == text) return std::string(key);
    return {};
}

std::string ServerText::Localised(const std::string& serverText) {
    using Vextan::Localisation::LocalisationManager;
    if (const std::string key = KeyOf(serverText); !key.empty()) return LocalisationManager::T(key);
    // The one message that carries a number: how long the attempts stay locked.
    static const RE2 locked(R"(Too many failed attempts\. Try again in (\d+) seconds\.)");
    std::string seconds;
    if (RE2::FullMatch(serverText, locked, &seconds))
        return fmt::format(fmt::runtime(LocalisationManager::T("SERVER-TOO-MANY-ATTEMPTS")), seconds);
    return serverText;
}

} // namespace Zentrel::Framework::UI
