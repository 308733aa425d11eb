#include "ui/panels/FieldRules.h"

#include <re2/re2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace Zentrel::Framework::UI {

namespace {

// Calls `visit` with each code point; malformed bytes come as U+FFFD, one unit each.
template <typename F> void ForEachCodePoint(std::string_view text, F&& visit) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        visit(c < 0 ? UChar32{0xFFFD} : c);
    }
}

const RE2& EmailPattern() {
    // White space as the address rule means it, beyond ASCII: vertical tab, next line and every
    // separator (no-break and ideographic spaces, line and paragraph separators). RE2 matches in
    // linear time, and without the multi-line flag '$' is the very end, so a trailing line break
    // cannot slip through.
    static const RE2 pattern(
        R"(^[^@\s\x{0B}\x{85}\p{Z}]+@[^@\s\x{0B}\x{85}\p{Z}]+\.[^@\s\x{0B}\x{85}\p{Z}]+$)", [] {
            RE2::Options o;
            o.set_case_sensitive(false);
            o.set_log_errors(false);
            return o;
        }());
    return pattern;
}

} // namespace

std::size_t FieldRules::Utf16Length(std::string_view text) {
    std::size_t units = 0;
    ForEachCodePoint(text, [&](UChar32 c) { units += U16_LENGTH(c); });
    return units;
}

bool FieldRules::ValidPassword(std::string_view password) {
    bool upper = false, digit = false;
    std::size_t units = 0;
    ForEachCodePoint(password, [&](UChar32 c) {
        const auto category = u_charType(c);
        upper |= category == U_UPPERCASE_LETTER;
        digit |= category == U_DECIMAL_DIGIT_NUMBER;
        units += U16_LENGTH(c);
    });
    return upper && digit && units >= MinPasswordLength;
}

bool FieldRules::ValidConfirmPassword(std::string_view confirmPassword, std::string_view password,
                                      bool allowEmpty) {
    if (confirmPassword.empty() && !allowEmpty) return false;
    return confirmPassword == password;
}

bool FieldRules::ValidUsername(std::string_view username) {
    return !username.empty();
}

bool FieldRules::ValidEmail(std::string_view email) {
    const RE2& pattern = EmailPattern();
    return pattern.ok() && RE2::FullMatch(email, pattern);
}

} // namespace Zentrel::Framework::UI
