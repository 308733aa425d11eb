/*
 * Recognises a picture format by its first bytes and takes the width and height from the place
 * where that format keeps them. Read tests the signatures in turn and either reads the size itself
 * or passes a small byte reader to the function for the format. The reader's number methods do no
 * bounds check, so a Has check over the bytes they touch must come first. Its byte order must also
 * be set before numbers are read from a little-endian format.
 */
#include "engine/media/PictureHeader.h"

#include <cstring>

namespace Engine {
namespace {

struct Reader {
    const std::vector<std::uint8_t>& b;
    bool little = false;

    // Compares by subtraction because a huge offset taken from the file could make at + n wrap
    // around and pass.
    bool Has(std::size_t at, std::size_t n) const { return at <= b.size() && n <= b.size() - at; }
    std::uint32_t U8(std::size_t at) const { return b[at]; }
    std::uint32_t U16(std::size_t at) const {
        return little ? b[at] | b[at + 1] << 8 : b[at] << 8 | b[at + 1];
    }
    std::uint32_t U32(std::size_t at) const {
        return little ? U16(at) | U16(at + 2) << 16 : U16(at) << 16 | U16(at + 2);
    }
    bool Starts(const char* magic, std::size_t at = 0) const {
        const std::size_t n = std::strlen(magic);
        return Has(at, n) && std::memcmp(b.data() + at, magic, n) == 0;
    }
};

std::optional<PictureHeader::Size> Png(const Reader& r) {
    // The 24 bytes reach from the signature to the end of the two 32-bit sizes at 16 and 20.
    if (!r.Has(0, 24) || !r.Starts("IHDR", 12)) return std::nullopt;
    return PictureHeader::Size{r.U32(16), r.U32(20)};
}

std::optional<PictureHeader::Size> Jpeg(const Reader& r) {
    // Walks the markers up to the first start-of-frame, which holds the size.
    std::size_t at = 2;
    while (r.Has(at, 4)) {
        if (r.U8(at) != 0xFF) return std::nullopt;
        const std::uint32_t marker = r.U8(at + 1);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // These markers stand alone without a length field, so just their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const std::uint32_t length = r.U16(at + 2);
        // C4, C8 and CC lie inside the frame range but do not start a frame.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!r.Has(at + 5, 4)) return std::nullopt;
            // Height is stored before width: FF C0 00 11 08 01 E0 02 80 gives 640 x 480.
            return PictureHeader::Size{r.U16(at + 7), r.U16(at + 5)};
        }
        if (length < 2) return std::nullopt;
        // The length counts its own two bytes but not the two of the marker.
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<PictureHeader::Size> Tiff(Reader r) {
    r.little = r.Starts("II");
    if (!r.Has(0, 8)) return std::nullopt;
    const std::size_t ifd = r.U32(4);
    if (!r.Has(ifd, 2)) return std::nullopt;
    const std::uint32_t entries = r.U16(ifd);
    PictureHeader::Size size;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + i * 12;
        if (!r.Has(e, 12)) return std::nullopt;
        const std::uint32_t tag = r.U16(e);
        const std::uint32_t type = r.U16(e + 2);
        // Type 3 is a 16-bit value, held in the first two bytes of the four-byte field in either
        // byte order. Read as 32 bits, a big-endian 640 would come out 65,536 times too large.
        const std::uint32_t value = type == 3 ? r.U16(e + 8) : r.U32(e + 8);
        if (tag == 256) size.width = value;
        if (tag == 257) size.height = value;
    }
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
}

std::optional<PictureHeader::Size> WebP(const Reader& r) {
    // The top two bits of each 16-bit field are a scaling hint, so the mask keeps the 14 bits of
    // size.
    if (r.Starts("VP8 ", 12) && r.Has(26, 4))
        return PictureHeader::Size{r.U8(26) | (r.U8(27) & 0x3F) << 8, r.U8(28) | (r.U8(29) & 0x3F) << 8};
    if (r.Starts("VP8L", 12) && r.Has(21, 4)) {
        // Width and height are packed as 14 bits each, stored less one: 639 means 640.
        const std::uint32_t bits = r.U8(21) | r.U8(22) << 8 | r.U8(23) << 16 | r.U8(24) << 24;
        return PictureHeader::Size{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (r.Starts("VP8X", 12) && r.Has(24, 6))
        return PictureHeader::Size{(r.U8(24) | r.U8(25) << 8 | r.U8(26) << 16) + 1,
                                   (r.U8(27) | r.U8(28) << 8 | r.U8(29) << 16) + 1};
    return std::nullopt;
}

} // namespace

std::optional<PictureHeader::Size> PictureHeader::Read(const std::vector<std::uint8_t>& bytes) {
    Reader r{bytes};
    if (r.Starts("\x89PNG\r\n\x1A\n")) return Png(r);
    if (r.Has(0, 3) && r.U8(0) == 0xFF && r.U8(1) == 0xD8) return Jpeg(r);
    if ((r.Starts("GIF87a") || r.Starts("GIF89a")) && r.Has(6, 4)) {
        r.little = true;
        return Size{r.U16(6), r.U16(8)};
    }
    if (r.Starts("BM") && r.Has(14, 12)) {
        r.little = true;
        const std::uint32_t header = r.U32(14);
        if (header == 12) return Size{r.U16(18), r.U16(20)};
        if (!r.Has(18, 8)) return std::nullopt;
        // A negative height marks rows stored top to bottom. It is widened before the sign changes
        // because the lowest 32-bit value has no positive counterpart.
        const auto height = static_cast<std::int32_t>(r.U32(22));
        return Size{r.U32(18),
                    static_cast<std::uint32_t>(height < 0 ? -static_cast<std::int64_t>(height) : height)};
    }
    // Starts measures its text with strlen and so cannot match a zero byte; the big-endian mark is
    // tested byte by byte instead.
    if (r.Starts("II*") || (r.Has(0, 4) && r.Starts("MM") && r.U8(2) == 0 && r.U8(3) == '*')) return Tiff(r);
    if (r.Starts("RIFF") && r.Starts("WEBP", 8)) return WebP(r);
    return std::nullopt;
}

} // namespace Engine
