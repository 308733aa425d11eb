#pragma once

#include <cstddef>
#include <string_view>

namespace Zentrel::Framework::UI {

// The checks every account form runs while the user types. Texts are UTF-8; letters and digits
// are judged by their Unicode category, so a Greek or Cyrillic capital counts as much as a
// Latin one.
class FieldRules {
public:
    static constexpr std::size_t MinPasswordLength = 6;

    // At least one upper-case letter, at least one decimal digit, and at least six UTF-16 units.
    static bool ValidPassword(std::string_view password);
    // The repetition equals the password exactly; `allowEmpty` says whether two empty texts match.
    static bool ValidConfirmPassword(std::string_view confirmPassword, std::string_view password,
                                     bool allowEmpty = false);
    static bool ValidUsername(std::string_view username);
    // Something without '@' or white space, one '@', then a domain with a dot, and nothing else.
    static bool ValidEmail(std::string_view email);

    // The length as the backend's platform counts it: characters beyond the first plane take two.
    static std::size_t Utf16Length(std::string_view text);
};

} // namespace Zentrel::Framework::UI
