/*
 * Turns urlencoded text into a map of decoded fields, or into nothing when a part of it is
 * malformed. The text is cut at each "&" and then at the first "=", and only after that are the
 * two sides decoded, so an escaped "%26" or "%3D" stays part of a name or value. Decoded text must
 * be valid UTF-8 before it reaches the map, and the getters read from that map alone.
 */
#include "FormBody.h"

#include <charconv>

namespace Zentrel::Backend {

namespace {

// Checked after each insertion, so the 65th distinct field refuses the form.
constexpr std::size_t kMaxFields = 64;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Decode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // An escape needs two more bytes: "a%4" has i = 1 and size 3, so 1 + 2 >= 3 refuses
            // it.
            if (i + 2 >= in.size()) return std::nullopt;
            const int hi = HexValue(in[i + 1]);
            const int lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    // Checked on the finished text, since one character may be spread over several escapes, as in
    // "%C3%A9".
    if (!FormBody::IsValidUtf8(out)) return std::nullopt;
    for (unsigned char c : out)
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return std::nullopt;
    return out;
}

} // namespace

std::optional<FormBody> FormBody::Parse(std::string_view text) {
    FormBody form;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty()) continue; // "a=1&&b=2" and a trailing "&" are harmless
        const auto eq = pair.find('=');
        auto key = Decode(pair.substr(0, eq));
        auto value = Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!key || !value || key->empty()) return std::nullopt;
        // Names are compared decoded, so "a=1&%61=2" counts as a repeated field.
        if (!form.m_Fields.emplace(std::move(*key), std::move(*value)).second) return std::nullopt;
        if (form.m_Fields.size() > kMaxFields) return std::nullopt;
    }
    return form;
}

std::string FormBody::Get(const std::string& key) const {
    auto it = m_Fields.find(key);
    return it == m_Fields.end() ? std::string() : it->second;
}

std::optional<std::int32_t> FormBody::GetInt(const std::string& key) const {
    const std::string text = Get(key);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // "12a" stops before the end and 2147483648 is out of range; both give nothing, while "-5" is
    // read as -5.
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

bool FormBody::IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 AF would decode to 0x2F, below the 0x80 that two bytes must reach, and is refused.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Counts the bytes that start a character, so the input should already be valid UTF-8.
std::size_t FormBody::CodePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace Zentrel::Backend
