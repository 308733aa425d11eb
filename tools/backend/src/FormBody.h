#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Zentrel::Backend {

// Fields of an application/x-www-form-urlencoded body or query string, read
// strictly: a broken escape, a field without a name, a repeated field or text
// that is not UTF-8 makes the whole form malformed instead of being guessed at.
class FormBody {
public:
    static std::optional<FormBody> Parse(std::string_view text);

    bool Has(const std::string& key) const { return m_Fields.count(key) != 0; }
    // Empty when absent: the app sends empty fields for untouched inputs, so
    // the two mean the same to every endpoint.
    std::string Get(const std::string& key) const;
    // A decimal 32-bit integer, nothing else (no sign games, no spaces).
    std::optional<std::int32_t> GetInt(const std::string& key) const;
    std::size_t Size() const { return m_Fields.size(); }

    static bool IsValidUtf8(std::string_view text);
    static std::size_t CodePoints(std::string_view utf8);

private:
    std::map<std::string, std::string> m_Fields;
};

} // namespace Zentrel::Backend
