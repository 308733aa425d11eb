#include "engine/net/UrlEncoding.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>

namespace Engine {

namespace {

void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

} // namespace

// libcurl ignores the handle argument of its escaping calls since 7.82, and both are
// length-bounded by an int: longer text than that is no query value or form field.
std::string UrlEncoding::Escape(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::string UrlEncoding::Unescape(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    // A form writes a space as '+' and a real plus as %2B, so the '+' can go first.
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    int length = 0;
    char* raw = curl_easy_unescape(nullptr, spaced.data(), static_cast<int>(spaced.size()), &length);
    if (!raw) return {};
    std::string out(raw, static_cast<std::size_t>(length));
    curl_free(raw);
    return out;
}

// Hand-written rather than curl_url: the URLs the backend gives are often relative paths
// ("covers/summer box.jpg"), which curl_url refuses without a base, and encoding must be
// idempotent so a URL that arrives already encoded is sent unchanged.
std::string UrlEncoding::EncodeUrl(std::string_view url) {
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
    auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    std::string out;
    out.reserve(url.size() + 8);
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
        const bool encoded = c == '%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2]);
        if (plain || encoded) {
            out.push_back(static_cast<char>(c));
        } else {
            AppendEscaped(out, c);
        }
    }
    return out;
}

std::string UrlEncoding::EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body.push_back('&');
        body += Escape(name);
        body.push_back('=');
        body += Escape(value);
    }
    return body;
}

} // namespace Engine
