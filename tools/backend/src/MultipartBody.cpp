/*
 * Reads a multipart/form-data body that is already in memory, in one forward pass. The content
 * type gives the boundary, the boundary gives the delimiter, and one position then moves from a
 * delimiter over the part's headers and data to the next delimiter, until the closing one ends the
 * loop. ReadParameters serves both the Content-Type header and a part's Content-Disposition. A
 * break in the expected shape gives up the whole body, so the caller gets the complete list of
 * parts or nothing.
 */
#include "MultipartBody.h"

#include <algorithm>
#include <cctype>

namespace Zentrel::Backend {

namespace {

// The check in Parse comes after the push, so 16 parts pass and the seventeenth makes it give up.
constexpr std::size_t kMaxParts = 16;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// byte above 0x7F becomes where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Splits `value; a=b; c="d;e"` into its parameters; quoted values may hold
// semicolons and backslash escapes.
bool ReadParameters(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ';'))
            ++i;
        if (i >= text.size()) break;
        const std::size_t nameStart = i;
        while (i < text.size() && text[i] != '=' && text[i] != ';')
            ++i;
        std::string name = Lower(Trim(text.substr(nameStart, i - nameStart)));
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            if (i < text.size() && text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    // A backslash is dropped and the character behind it taken as it is, so
                    // `"a\"b"` reads as a"b and the inner quote does not end the value.
                    if (text[i] == '\\' && i + 1 < text.size()) {
                        value += text[i + 1];
                        i += 2;
                    } else if (text[i] == '"') {
                        ++i;
                        closed = true;
                        break;
                    } else {
                        value += text[i++];
                    }
                }
                // With no closing quote the end of the value is unknown, so the whole list is
                // refused.
                if (!closed) return false;
            } else {
                const std::size_t start = i;
                while (i < text.size() && text[i] != ';')
                    ++i;
                value = std::string(Trim(text.substr(start, i - start)));
            }
        }
        // A name without `=` is kept with an empty value, and repeated names stay in their order;
        // the caller decides which one counts.
        out.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

} // namespace

std::optional<MultipartBody> MultipartBody::Parse(std::string_view contentType, std::string_view body) {
    const auto semicolon = contentType.find(';');
    // Without a semicolon, find gives npos and substr takes the whole text. The type may match
    // then, but there is no boundary to read.
    if (Lower(Trim(contentType.substr(0, semicolon))) != "multipart/form-data" ||
        semicolon == std::string_view::npos)
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> params;
    if (!ReadParameters(contentType.substr(semicolon + 1), params)) return std::nullopt;
    std::string boundary;
    // Assigning without leaving the loop makes the last boundary win when there are several.
    for (auto& [k, v] : params)
        if (k == "boundary") boundary = v;
    if (boundary.empty() || boundary.size() > 70) return std::nullopt;

    const std::string delimiter = "--" + boundary;
    // The line break before a delimiter belongs to the delimiter. Searching with it included keeps
    // those two bytes out of the part's data.
    const std::string separator = "\r\n" + delimiter;

    // The first delimiter may follow a preamble, which is ignored.
    std::size_t pos;
    // A body that starts with the delimiter has no line break before it, so the separator would
    // miss it. Both branches leave pos just behind the delimiter.
    if (body.substr(0, delimiter.size()) == delimiter) {
        pos = delimiter.size();
    } else {
        pos = body.find(separator);
        if (pos == std::string_view::npos) return std::nullopt;
        pos += separator.size();
    }

    MultipartBody result;
    while (true) {
        // pos is at most body.size() here, so substr gives an empty view at the end and does not
        // throw. A closing delimiter before any part counts as a failure.
        if (body.substr(pos, 2) == "--")
            return result.m_Parts.empty() ? std::nullopt : std::optional<MultipartBody>(std::move(result));
        // Transport padding after a delimiter is allowed before its CRLF.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        if (body.substr(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;

        const auto headersEnd = body.find("\r\n\r\n", pos);
        if (headersEnd == std::string_view::npos) return std::nullopt;
        Part part;
        bool disposition = false;
        std::string_view headers = body.substr(pos, headersEnd - pos);
        while (!headers.empty()) {
            const auto eol = headers.find("\r\n");
            const std::string_view line = headers.substr(0, eol);
            // The last header line has no CRLF within this range, so npos is the normal way for
            // the loop to end.
            headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) return std::nullopt;
            const std::string name = Lower(Trim(line.substr(0, colon)));
            const std::string_view value = Trim(line.substr(colon + 1));
            if (name == "content-disposition") {
                const auto semi = value.find(';');
                if (Lower(Trim(value.substr(0, semi))) != "form-data") return std::nullopt;
                std::vector<std::pair<std::string, std::string>> dispo;
                if (semi != std::string_view::npos && !ReadParameters(value.substr(semi + 1), dispo))
                    return std::nullopt;
                for (auto& [k, v] : dispo) {
                    if (k == "name") {
                        part.name = v;
                    } else if (k == "filename") {
                        part.filename = v;
                        // Tells `filename=""` apart from a part that has no file name at all.
                        part.hasFilename = true;
                    }
                }
                disposition = true;
            } else if (name == "content-type") {
                part.contentType = std::string(value);
            }
        }
        if (!disposition) return std::nullopt;

        const std::size_t dataStart = headersEnd + 4;
        // For an empty part the separator stands right at dataStart, which gives a length of 0 and
        // not a failure.
        const auto dataEnd = body.find(separator, dataStart);
        if (dataEnd == std::string_view::npos) return std::nullopt;
        // Copied, so the result does not depend on the caller's body staying alive.
        part.data = std::string(body.substr(dataStart, dataEnd - dataStart));
        result.m_Parts.push_back(std::move(part));
        if (result.m_Parts.size() > kMaxParts) return std::nullopt;
        pos = dataEnd + separator.size();
    }
}

} // namespace Zentrel::Backend
