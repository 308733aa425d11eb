/*
 * Lets the user pick one picture through the desktop's file chooser portal and turns the answer
 * into a local path. The options are built as D-Bus variants and handed to a `PortalRequest`,
 * which blocks until the user answers, the caller cancels or the time runs out. The response code
 * then decides between cancelled, failed and picked, and the first returned URI is decoded into a
 * path. D-Bus errors thrown on the way end up as an unavailable chooser.
 */
#include "engine/device/PortalFileChooser.h"

#include "engine/device/PortalRequest.h"

#include <chrono>
#include <tuple>
#include <vector>

namespace Engine {

std::unique_ptr<FileChooser> FileChooser::CreateDesktop() {
    return std::make_unique<PortalFileChooser>();
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Callers test for a negative value before using the digit.
    return -1;
}

// The portal's filter list: a name and (0 glob | 1 MIME type, pattern) pairs.
using Filter = sdbus::Struct<std::string, std::vector<sdbus::Struct<std::uint32_t, std::string>>>;

Filter PictureFilter() {
    std::vector<sdbus::Struct<std::uint32_t, std::string>> patterns;
    // The `1u` has to stay unsigned: the pair's first member goes over the bus as a 32-bit
    // unsigned integer, and the types must match what the portal expects.
    for (const char* type : {"image/jpeg", "image/png", "image/webp", "image/bmp", "image/tiff"})
        patterns.emplace_back(1u, type);
    return Filter{std::string("Pictures"), patterns};
}

} // namespace

std::string PortalFileChooser::PathOfFileUri(const std::string& uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return {};
    std::string rest = uri.substr(scheme.size());
    // "file://host/path": only the local host is ours.
    if (!rest.empty() && rest[0] != '/') {
        auto slash = rest.find('/');
        // The comparison covers the whole host, so "localhost2" is refused as well.
        if (slash == std::string::npos || rest.compare(0, slash, "localhost") != 0) return {};
        rest = rest.substr(slash);
    }
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both digits must exist and be hexadecimal, otherwise the percent sign is kept as it
        // stands: "100%" stays "100%". For "%4a" the value is 4 * 16 + 10 = 74, the letter J.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            const char c = static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            // A zero byte would end the path early in any C call, naming a different file, so the
            // whole URI is refused.
            if (c == '\0') return {};
            path.push_back(c);
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    return path;
}

FileChooser::Result PortalFileChooser::PickPicture(const std::string& title,
                                                   const std::function<bool()>& cancelled) {
    Result result;
    try {
        // Made inside the `try`, since the constructor throws when there is no session bus.
        PortalRequest request;
        PortalRequest::Options options;
        options["multiple"] = sdbus::Variant(false);
        options["modal"] = sdbus::Variant(true);
        const Filter pictures = PictureFilter();
        options["filters"] = sdbus::Variant(std::vector<Filter>{pictures});
        options["current_filter"] = sdbus::Variant(pictures);
        // The user may take as long as they like; only `cancelled` ends the wait early.
        auto response = request.Call("org.freedesktop.portal.FileChooser", "OpenFile", title,
                                     std::move(options), std::chrono::hours(24), cancelled);
        // No response at all, after a cancel or a timeout, is reported just like the user closing
        // the dialog.
        if (!response || response->code == 1) {
            result.status = Status::Cancelled;
            return result;
        }
        if (response->code != 0) {
            // The status stays as `Result` starts out; here and for a non-local file, the error
            // text is what gets set.
            result.error = "the file chooser failed";
            return result;
        }
        std::vector<std::string> uris;
        if (auto it = response->results.find("uris"); it != response->results.end())
            uris = it->second.get<std::vector<std::string>>();
        // A successful answer without a file counts as cancelled, which also keeps `front()` below
        // from running on an empty list.
        if (uris.empty()) {
            result.status = Status::Cancelled;
            return result;
        }
        result.path = PathOfFileUri(uris.front());
        if (result.path.empty()) {
            result.error = "the chosen file is not a local file";
            return result;
        }
        result.status = Status::Picked;
    } catch (const sdbus::Error& e) {
        result.status = Status::Unavailable;
        result.error = e.getName() + ": " + e.getMessage();
    }
    return result;
}

} // namespace Engine
