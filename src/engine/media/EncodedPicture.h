#pragma once

#include "engine/core/Result.h"
#include "engine/media/ImageDecoder.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// A picture as it was downloaded (JPEG, PNG, ...), far smaller than its pixels: held in memory,
// or in the file of a `DiskCache` entry. It becomes a texture only when it is to be shown, and
// may name a file where what was extracted from it (a recogniser's features) is kept.
class EncodedPicture {
public:
    static std::shared_ptr<const EncodedPicture> InMemory(std::vector<std::uint8_t> bytes);
    static std::shared_ptr<const EncodedPicture> InCacheFile(std::string file, std::string featuresFile);

    // Read from the file when it is there; nothing when it is gone or damaged.
    std::optional<std::vector<std::uint8_t>> Bytes() const;
    // A new texture without mips; a failure, with why, when the picture cannot be read.
    Result<TexturePtr> Decode() const;
    // In grey and, for a JPEG, shrunk while decoded (ImageDecoder::DecodeGrey).
    Result<ImageDecoder::Grey> DecodeGrey(int atLeast = 0) const;

    const std::string& file() const { return m_File; }
    const std::string& featuresFile() const { return m_FeaturesFile; }
    // What it takes in memory.
    std::size_t heldBytes() const { return m_Bytes.size(); }

private:
    std::vector<std::uint8_t> m_Bytes;
    std::string m_File;
    std::string m_FeaturesFile;
};

using EncodedPicturePtr = std::shared_ptr<const EncodedPicture>;

} // namespace Engine
