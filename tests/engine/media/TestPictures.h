#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pictures for the decoder's tests, written by each format's own encoder or byte by byte, so
// that what a test expects does not come from the decoder under test.
namespace TestPictures {

using Bytes = std::vector<std::uint8_t>;

// A PNG exactly as described: `rows` holds the packed rows as they go into the file (16-bit
// samples big-endian), `palette` RGB triples, `alpha` the tRNS entries of a palette.
struct PngLayout {
    int width = 0;
    int height = 0;
    int colourType = 2; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    Bytes rows;
    Bytes palette;
    Bytes alpha;
    bool interlaced = false;
};
Bytes Png(const PngLayout& layout);
Bytes Png(int width, int height, const Bytes& rgba); // 8-bit RGBA

// `pixels` in the layout of turbojpeg's pixel format `pixelFormat` (TJPF_*).
Bytes Jpeg(int width, int height, const Bytes& pixels, int pixelFormat, int quality = 100,
           bool progressive = false);
Bytes WebP(int width, int height, const Bytes& rgba, bool lossless);

// A minimal DICOM file of 8-bit grey pixels; its 128-byte preamble may carry other bytes.
Bytes Dicom(int width, int height, const Bytes& preamble = {});
// An uncompressed grey TIFF whose first directory holds every width in `widths` in turn.
Bytes Tiff(const std::vector<std::uint32_t>& widths, std::uint32_t height);

} // namespace TestPictures
