/*
 * Holds a picture's encoded bytes, or the name of the cache file that has them, and decodes anew
 * on each call. An empty file name marks the in-memory form, and Bytes chooses by that alone.
 */
#include "engine/media/EncodedPicture.h"

#include "engine/media/ImageDecoder.h"
#include "engine/storage/DiskCache.h"

namespace Engine {

std::shared_ptr<const EncodedPicture> EncodedPicture::InMemory(std::vector<std::uint8_t> bytes) {
    auto picture = std::make_shared<EncodedPicture>();
    picture->m_Bytes = std::move(bytes);
    return picture;
}

std::shared_ptr<const EncodedPicture> EncodedPicture::InCacheFile(std::string file,
                                                                  std::string featuresFile) {
    auto picture = std::make_shared<EncodedPicture>();
    picture->m_File = std::move(file);
    picture->m_FeaturesFile = std::move(featuresFile);
    return picture;
}

std::optional<std::vector<std::uint8_t>> EncodedPicture::Bytes() const {
    if (m_File.empty()) return m_Bytes;
    return DiskCache::ReadBody(m_File);
}

Result<TexturePtr> EncodedPicture::Decode() const {
    auto bytes = Bytes();
    // Nothing can come back only for a cache file; bytes held in memory, even none at all, go on
    // to the decoder.
    if (!bytes) return Failure{"the kept copy of the picture is gone or damaged"};
    return ImageDecoder::Decode(*bytes);
}

Result<ImageDecoder::Grey> EncodedPicture::DecodeGrey(int atLeast) const {
    auto bytes = Bytes();
    if (!bytes) return Failure{"the kept copy of the picture is gone or damaged"};
    return ImageDecoder::DecodeGrey(*bytes, atLeast);
}

} // namespace Engine
