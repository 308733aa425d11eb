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
    // A whole URL as a person may write it ("covers/summer box.jpg", "Φωτό.jpg") made fit to
    // send: every byte a URL cannot hold is percent-encoded, while the characters that give a
    // URL its structure and what is already percent-encoded stay as they are, so encoding
    // twice changes nothing.
    static std::string EncodeUrl(std::string_view url);
    // name=value pairs joined by '&', in the given order.
    static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);
};

} // namespace Engine
