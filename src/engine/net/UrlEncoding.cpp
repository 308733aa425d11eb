/*
 * Turns text into percent-encoded form and back, byte by byte, so UTF-8 needs no decoding. The two
 * encoders differ in which bytes they let through, and both hand the rest to one escaping helper.
 * The functions keep no state. Form encoding is built on the strict encoder, so a separator inside
 * a name or value cannot be mistaken for a real one.
 */
#include "engine/net/UrlEncoding.h"

namespace Engine {

namespace {

// Splits the byte into two hex digits: 0xCE gives %CE. The unsigned type keeps both indexes within
// 0 to 15.
void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

} // namespace

std::string UrlEncoding::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2 + 4);
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            AppendEscaped(out, c);
        }
    }
    return out;
}

std::string UrlEncoding::Unescape(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            // A '%' without two hex digits after it is kept as written, so "50% off" comes back
            // unchanged.
            out.push_back(c);
        }
    }
    return out;
}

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
        // A '%' that already starts an escape passes; a stray one becomes %25, which a second run
        // recognises and leaves alone.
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
        // Even an empty name and value leave "=" in the body, so the '&' is written from the
        // second pair on.
        if (!body.empty()) body.push_back('&');
        body += Escape(name);
        body.push_back('=');
        body += Escape(value);
    }
    return body;
}

} // namespace Engine
