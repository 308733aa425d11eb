#pragma once

#include "engine/core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Which of the formats we decode an encoded picture is, told from its signature alone. The
// answer picks the one decoder that may read the bytes: data that fails in that decoder is
// refused, never handed on to a decoder of some other format.
class PictureHeader {
public:
    enum class Format { Jpeg, Png, WebP };

    // A failure for any other format (its reason names the format when it is one we know, such
    // as TIFF, BMP, GIF or DICOM) and for data that is no picture at all.
    static Result<Format> Identify(const std::vector<std::uint8_t>& bytes);

    static const char* Name(Format format);
};

} // namespace Engine
