#pragma once

#include "engine/core/Result.h"
#include "engine/render/Texture.h"

#include <string>

namespace Engine {

// Writes RGBA8 pictures as PNG files (screenshots).
class PngWriter {
public:
    // Fails, saying why, when the file cannot be written.
    static Result<void> Write(const std::string& path, const Texture& picture);
};

} // namespace Engine
