// A downloaded or picked picture: its format is told from the signature and its size read without
// decoding, and what the decoder gives is of that format, within the caps and the size declared.
#include "FuzzCheck.h"

#include "engine/media/ImageDecoder.h"
#include "engine/media/PictureHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Engine::ImageDecoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto format = Engine::PictureHeader::Identify(bytes);
    const auto header = ImageDecoder::ReadHeader(bytes);
    FUZZ_CHECK(!header || (format && header->format == *format), "a header read as another format");
    const auto decoded = ImageDecoder::Decode(bytes);
    if (!decoded) {
        FUZZ_CHECK(!decoded.error().empty(), "a picture refused without a reason");
        return 0;
    }
    const Engine::TexturePtr& texture = *decoded;
    FUZZ_CHECK(texture != nullptr, "a decoded picture without a texture");
    FUZZ_CHECK(texture->width() > 0 && texture->height() > 0, "an empty picture");
    FUZZ_CHECK(static_cast<std::uint32_t>(texture->width()) <= ImageDecoder::MaxSide &&
                   static_cast<std::uint32_t>(texture->height()) <= ImageDecoder::MaxSide &&
                   std::uint64_t(texture->width()) * std::uint64_t(texture->height()) <=
                       ImageDecoder::MaxPixels,
               "a decoded picture is beyond the caps");
    // The orientation tag of a JPEG is not applied, so the sides are exactly the declared ones.
    FUZZ_CHECK(header && header->width == static_cast<std::uint32_t>(texture->width()) &&
                   header->height == static_cast<std::uint32_t>(texture->height()),
               "the decoded picture is not the size its header declared");
    return 0;
}
