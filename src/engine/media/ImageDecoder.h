#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Turns an encoded picture (PNG, JPEG, BMP, TIFF, WebP) into an RGBA8 texture.
class ImageDecoder {
public:
    // Nothing, with a reason in `error`, when the bytes are not a picture it can read.
    static TexturePtr Decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
};

} // namespace Engine
