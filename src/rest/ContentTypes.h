/*
 * Names MIME types as plain C string constants; RestManager uses FORM for its form posts and
 * BINARY for the file part of a story.
 */
#pragma once

namespace Vextan::Rest {

struct ContentTypes {
    static constexpr const char* JSON = "application/json";
    static constexpr const char* BINARY = "application/octet-stream";
    static constexpr const char* XML = "application/xml";
    static constexpr const char* MP4 = "audio/mp4";
    static constexpr const char* OGG = "audio/ogg";
    static constexpr const char* BITMAP = "image/bmp";
    static constexpr const char* PNG = "image/png";
    static constexpr const char* TIFF = "image/tiff";
    static constexpr const char* CSV = "text/csv";
    static constexpr const char* HTML = "text/html";
    static constexpr const char* TEXT = "text/plain";
    static constexpr const char* FORM = "application/x-www-form-urlencoded";
    // The bare type: a multipart header also needs a boundary parameter, which is not part of this
    // text.
    static constexpr const char* MULTIPART = "multipart/form-data";
};

} // namespace Vextan::Rest
