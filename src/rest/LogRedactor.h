#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Vextan::Rest {

// Keeps credentials out of the log: known secret values are blanked wherever they appear, in
// every encoding a request or an answer may give them, and so are JSON values under keys that
// name a token, a password or a secret. Field error maps ("modelState") name fields, not values:
// their messages stay readable.
class LogRedactor {
public:
    static std::string Redact(std::string_view text, const std::vector<std::string>& extraSecrets = {});
    // Secrets held app-wide (tokens, the client secret), asked for at each redaction.
    static void SetSecretsSource(std::function<std::vector<std::string>()> source);
    static bool IsSensitiveName(std::string_view name);
};

} // namespace Vextan::Rest
