#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Turns an encoded picture (PNG, JPEG, BMP, TIFF, WebP) into an RGBA8 texture.
class ImageDecoder {
public:
    // Larger pictures are refused from their header, before any pixel is decoded: a small file
    // can declare a huge picture (a 100 KB PNG of 30,000 x 30,000 one-bit pixels).
    static constexpr std::uint32_t MaxSide = 8000;
    static constexpr std::uint64_t MaxPixels = 32'000'000; // 128 MB as RGBA

    // Nothing, with a reason in `error`, when the bytes are not a picture it can read.
    static TexturePtr Decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
};

} // namespace Engine
