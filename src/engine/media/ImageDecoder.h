#pragma once

#include "engine/core/Result.h"
#include "engine/media/PictureHeader.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Turns an encoded JPEG, PNG or WebP picture into an RGBA8 texture, each with its own format's
// library. The format is the one the signature names (PictureHeader); every other format is
// refused.
class ImageDecoder {
public:
    // Larger pictures are refused from the header the decoder itself has just read, before any
    // pixel is decoded: a small file can declare a huge picture (a 100 KB PNG of 30,000 x 30,000
    // one-bit pixels).
    static constexpr std::uint32_t MaxSide = 8000;
    static constexpr std::uint64_t MaxPixels = 32'000'000; // 128 MB as RGBA

    struct Header {
        PictureHeader::Format format = PictureHeader::Format::Png;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // A failure, with its reason, when the bytes are not a picture it can read or the picture is
    // larger than the caps above; never a null texture.
    static Result<TexturePtr> Decode(const std::vector<std::uint8_t>& bytes);

    // One byte of luma a pixel, rows top to bottom.
    struct Grey {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
    };
    // The picture in grey, for what looks at shapes and not colours. A JPEG is decoded straight
    // to its luma and, when `atLeast` is given, shrunk while it is decoded to the smallest size
    // whose longer side is still at least `atLeast` (the decoder does that for less than a full
    // decode costs); other formats are decoded whole and converted. Refused as Decode refuses.
    static Result<Grey> DecodeGrey(const std::vector<std::uint8_t>& bytes, int atLeast = 0);

    // The size the picture declares, read by the same code that begins a decode (so it cannot
    // disagree with what Decode would allocate), without decoding pixels and without applying
    // the caps. A failure for another format or a header cut short or damaged.
    static Result<Header> ReadHeader(const std::vector<std::uint8_t>& bytes);
};

} // namespace Engine
