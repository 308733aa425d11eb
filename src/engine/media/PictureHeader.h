#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

// The width and height an encoded picture declares in its header, read without
// decoding any pixel, so a picture too large to hold is refused before its
// decoder allocates for it. PNG, JPEG, GIF, BMP, TIFF and WebP.
class PictureHeader {
public:
    struct Size {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // Nothing when the bytes are none of those formats or the header is cut short.
    static std::optional<Size> Read(const std::vector<std::uint8_t>& bytes);
};

} // namespace Engine
