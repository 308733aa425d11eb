/*
 * Builds small picture files in memory and returns them as bytes. PNG, JPEG and WebP come from
 * libpng, TurboJPEG and libwebp, and these functions release what the library allocated before
 * they throw std::runtime_error on a failure. DICOM and TIFF are laid down byte by byte through
 * the little-endian helpers, with offsets and lengths worked out here. No state is kept between
 * calls.
 */
#include "TestPictures.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <csetjmp>
#include <stdexcept>

namespace TestPictures {
namespace {

// The io pointer is the Bytes that Png hands to png_set_write_fn, so that vector has to outlive
// the whole write.
void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Nothing with a destructor here: libpng leaves by longjmp on an error.
bool WritePng(png_structp png, png_infop info, const PngLayout& s, png_bytepp rows) {
    // setjmp gives 0 on the first pass and non-zero when libpng jumps back here, so an error in
    // any call below ends as false. The structs stay with Png, which frees them either way.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes them ahead of the
    // image data. Three bytes make one entry: 6 bytes give 2 colours.
    if (!s.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(s.palette.data()),
                     static_cast<int>(s.palette.size() / 3));
    if (!s.alpha.empty()) png_set_tRNS(png, info, s.alpha.data(), static_cast<int>(s.alpha.size()), nullptr);
    png_write_info(png, info);
    // The rows hold the full picture even when interlaced; png_write_image makes the Adam7 passes
    // over them itself.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

void PutU16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first: 0x01020304 is stored as 04 03 02 01.
void PutU32(Bytes& b, std::uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// Explicit VR little endian.
void Element(Bytes& b, std::uint16_t group, std::uint16_t element, const char* vr, Bytes value) {
    if (value.size() % 2) value.push_back(vr[0] == 'U' && vr[1] == 'I' ? 0 : ' ');
    PutU16(b, group);
    PutU16(b, element);
    b.push_back(static_cast<std::uint8_t>(vr[0]));
    b.push_back(static_cast<std::uint8_t>(vr[1]));
    const std::string v = vr;
    // These types carry two reserved bytes and a 32-bit length, so pixel data may exceed 65535
    // bytes; the other types have only a 16-bit length.
    if (v == "OB" || v == "OW" || v == "UN" || v == "SQ" || v == "UT") {
        PutU16(b, 0);
        PutU32(b, static_cast<std::uint32_t>(value.size()));
    } else {
        PutU16(b, static_cast<std::uint32_t>(value.size()));
    }
    b.insert(b.end(), value.begin(), value.end());
}
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
Bytes U16(std::uint32_t v) {
    Bytes b;
    PutU16(b, v);
    return b;
}

} // namespace

Bytes Png(const PngLayout& layout) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    png_set_write_fn(png, &out, Append, nullptr);
    // The row size comes from the data: 16 bytes over 2 rows give 8 a row. The height must not be
    // 0, and the rows must all be equally long.
    const std::size_t stride = layout.rows.size() / static_cast<std::size_t>(layout.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < layout.height; ++y)
        rows.push_back(const_cast<png_bytep>(layout.rows.data() + y * stride));
    const bool ok = WritePng(png, info, layout, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("libpng could not write the test picture");
    return out;
}

Bytes Png(int width, int height, const Bytes& rgba) {
    return Png(PngLayout{width, height, PNG_COLOR_TYPE_RGBA, 8, rgba, {}, {}, false});
}

Bytes Jpeg(int width, int height, const Bytes& pixels, int pixelFormat, int quality, bool progressive) {
    tjhandle tj = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // Grey has no chroma to sample; colour keeps it at full resolution, so neighbouring pixels do
    // not share their colour.
    const int subsampling = pixelFormat == TJPF_GRAY ? TJSAMP_GRAY : TJSAMP_444;
    // A pitch of 0 means tightly packed rows. With a null buffer TurboJPEG allocates the output
    // itself, hence tjFree below.
    const int failed = tjCompress2(tj, pixels.data(), width, 0, height, pixelFormat, &data, &size,
                                   subsampling, quality, progressive ? TJFLAG_PROGRESSIVE : 0);
    Bytes out(data, data + (failed ? 0 : size));
    tjFree(data);
    tjDestroy(tj);
    if (failed) throw std::runtime_error("turbojpeg could not write the test picture");
    return out;
}

Bytes WebP(int width, int height, const Bytes& rgba, bool lossless) {
    std::uint8_t* data = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &data)
                                      : WebPEncodeRGBA(rgba.data(), width, height, width * 4, 95, &data);
    // libwebp returns size 0 on failure, which leaves this empty and leads to the throw after the
    // buffer is freed.
    Bytes out(data, data + size);
    WebPFree(data);
    if (out.empty()) throw std::runtime_error("libwebp could not write the test picture");
    return out;
}

Bytes Dicom(int width, int height, const Bytes& preamble) {
    Bytes b = preamble;
    // A short preamble is filled with zeros and a longer one cut, so the DICM mark lands at offset
    // 128.
    b.resize(128, 0);
    b.insert(b.end(), {'D', 'I', 'C', 'M'});
    const std::string secondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
    Bytes meta;
    Element(meta, 0x0002, 0x0001, "OB", {0, 1});
    Element(meta, 0x0002, 0x0002, "UI", Text(secondaryCapture));
    Element(meta, 0x0002, 0x0003, "UI", Text("1.2.3.4"));
    Element(meta, 0x0002, 0x0010, "UI", Text("1.2.840.10008.1.2.1"));
    // The group length counts the meta bytes that follow it, so those are built apart first: 14 +
    // 34 + 16 + 28 = 92.
    Bytes length;
    PutU32(length, static_cast<std::uint32_t>(meta.size()));
    Element(b, 0x0002, 0x0000, "UL", length);
    b.insert(b.end(), meta.begin(), meta.end());
    Element(b, 0x0008, 0x0016, "UI", Text(secondaryCapture));
    Element(b, 0x0008, 0x0018, "UI", Text("1.2.3.4"));
    Element(b, 0x0028, 0x0002, "US", U16(1));
    Element(b, 0x0028, 0x0004, "CS", Text("MONOCHROME2"));
    Element(b, 0x0028, 0x0010, "US", U16(static_cast<std::uint32_t>(height)));
    Element(b, 0x0028, 0x0011, "US", U16(static_cast<std::uint32_t>(width)));
    Element(b, 0x0028, 0x0100, "US", U16(8));
    Element(b, 0x0028, 0x0101, "US", U16(8));
    Element(b, 0x0028, 0x0102, "US", U16(7));
    Element(b, 0x0028, 0x0103, "US", U16(0));
    Element(b, 0x7FE0, 0x0010, "OB", Bytes(static_cast<std::size_t>(width) * height, 0x80));
    return b;
}

Bytes Tiff(const std::vector<std::uint32_t>& widths, std::uint32_t height) {
    const std::uint32_t stripBytes = widths.front() * height;
    const std::uint16_t entries = static_cast<std::uint16_t>(widths.size() + 7);
    // Header, entry count, 12 bytes an entry and the next-directory offset come before the pixels.
    // One width makes 8 entries, so 8 + 2 + 96 + 4 = 110.
    const std::uint32_t dataAt = 8 + 2 + entries * 12u + 4;
    Bytes b{'I', 'I', 42, 0};
    PutU32(b, 8);
    PutU16(b, entries);
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        PutU16(b, tag);
        PutU16(b, type);
        PutU32(b, 1);
        PutU32(b, value);
    };
    // Each width becomes another entry with the same tag, while the strip is sized by the first
    // width alone; the list must not be empty.
    for (std::uint32_t w : widths)
        entry(256, 4, w);
    entry(257, 4, height);
    entry(258, 3, 8);          // bits per sample
    entry(259, 3, 1);          // no compression
    entry(262, 3, 1);          // black is zero
    entry(273, 4, dataAt);     // strip offset
    entry(278, 4, height);     // rows per strip
    entry(279, 4, stripBytes); // strip byte count
    PutU32(b, 0);
    b.resize(dataAt + stripBytes, 0x80);
    return b;
}

} // namespace TestPictures
