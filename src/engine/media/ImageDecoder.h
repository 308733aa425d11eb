#pragma once

#include "engine/media/PictureHeader.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <optional>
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

    // Nothing, with a reason in `error`, when the bytes are not a picture it can read or the
    // picture is larger than the caps above.
    static TexturePtr Decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

    // The size the picture declares, read by the same code that begins a decode (so it cannot
    // disagree with what Decode would allocate), without decoding pixels and without applying
    // the caps. Nothing, with a reason, for another format or a header cut short or damaged.
    static std::optional<Header> ReadHeader(const std::vector<std::uint8_t>& bytes,
                                            std::string* error = nullptr);
};

} // namespace Engine
