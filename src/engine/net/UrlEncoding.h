#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// Percent-encoding of URL query values and form fields (UTF-8 bytes; only the unreserved
// characters A-Z a-z 0-9 - . _ ~ stay as they are).
class UrlEncoding {
public:
    static std::string Escape(std::string_view text);
    // '+' reads as a space, as form bodies write it.
    static std::string Unescape(std::string_view text);
    // name=value pairs joined by '&', in the given order.
    static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);
};

} // namespace Engine
