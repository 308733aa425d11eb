/*
 * Tells an encoded picture's format by comparing its leading bytes with known signatures. The
 * three accepted formats are tried first; what remains is matched against the refused ones only to
 * word the failure, so adding a row to that table changes a message and not what is accepted.
 */
#include "engine/media/PictureHeader.h"

#include <cstring>
#include <string_view>

namespace Engine {
namespace {

using namespace std::string_view_literals;

// Testing `at` first keeps the unsigned subtraction from wrapping: with 10 bytes and `at` 128,
// `b.size() - at` would be huge and the compare would read past the end.
bool Has(const std::vector<std::uint8_t>& b, std::size_t at, std::string_view magic) {
    return at <= b.size() && magic.size() <= b.size() - at &&
           std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}

// Formats some decoder library would take, named so that a refusal says what arrived.
struct Known {
    std::size_t at;
    std::string_view magic;
    const char* name;
};
// The sv suffix keeps embedded zero bytes: "II*\0"sv is four bytes long, where a plain C string
// would end at the zero.
constexpr Known Refused[] = {
    {0, "II*\0"sv, "TIFF"},
    {0, "MM\0*"sv, "TIFF"},
    {0, "II+\0"sv, "BigTIFF"},
    {0, "MM\0+"sv, "BigTIFF"},
    {128, "DICM"sv, "DICOM"},
    {0, "BM"sv, "BMP"},
    {0, "GIF87a"sv, "GIF"},
    {0, "GIF89a"sv, "GIF"},
    {0, "\0\0\0\x0CjP  \r\n\x87\n"sv, "JPEG 2000"},
    {0, "\xFF\x4F\xFF\x51"sv, "JPEG 2000"},
    {0, "\x76\x2F\x31\x01"sv, "OpenEXR"},
    {0, "#?RADIANCE"sv, "Radiance HDR"},
    {0, "#?RGBE"sv, "Radiance HDR"},
    {0, "\x59\xA6\x6A\x95"sv, "Sun raster"},
    {4, "ftypavif"sv, "AVIF"},
    {4, "ftypheic"sv, "HEIC"},
    {4, "ftypmif1"sv, "HEIF"},
};

bool Netpbm(const std::vector<std::uint8_t>& b) {
    // PBM, PGM, PPM, PAM and PFM: "P1" to "P7", "PF" or "Pf", then white space.
    if (b.size() < 3 || b[0] != 'P') return false;
    const bool kind = (b[1] >= '1' && b[1] <= '7') || b[1] == 'F' || b[1] == 'f';
    return kind && (b[2] == ' ' || b[2] == '\n' || b[2] == '\r' || b[2] == '\t');
}

} // namespace

Result<PictureHeader::Format> PictureHeader::Identify(const std::vector<std::uint8_t>& bytes) {
    if (Has(bytes, 0, "\xFF\xD8\xFF"sv)) return Format::Jpeg;
    if (Has(bytes, 0, "\x89PNG\r\n\x1A\n"sv)) return Format::Png;
    // Bytes 4 to 7 hold the RIFF chunk's size, which varies, so they are skipped.
    if (Has(bytes, 0, "RIFF"sv) && Has(bytes, 8, "WEBP"sv)) return Format::WebP;
    if (bytes.empty()) return Failure{"The picture data is empty"};
    const char* name = Netpbm(bytes) ? "Netpbm" : nullptr;
    for (const Known& k : Refused)
        if (!name && Has(bytes, k.at, k.magic)) name = k.name;
    return Failure{name ? std::string("The picture is in the ") + name +
                              " format; only JPEG, PNG and WebP pictures are shown"
                        : std::string("The data is not a JPEG, PNG or WebP picture")};
}

const char* PictureHeader::Name(Format format) {
    switch (format) {
    case Format::Jpeg:
        return "JPEG";
    case Format::Png:
        return "PNG";
    case Format::WebP:
        return "WebP";
    }
    return "?";
}

} // namespace Engine
