#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// Which of the formats we decode an encoded picture is, told from its signature alone. The
// answer picks the one decoder that may read the bytes: data that fails in that decoder is
// refused, never handed on to a decoder of some other format.
class PictureHeader {
public:
    enum class Format { Jpeg, Png, WebP };

    // Nothing, with a reason in `error`, for any other format (naming it when it is one we know,
    // such as TIFF, BMP, GIF or DICOM) and for data that is no picture at all.
    static std::optional<Format> Identify(const std::vector<std::uint8_t>& bytes,
                                          std::string* error = nullptr);

    static const char* Name(Format format);
};

} // namespace Engine
