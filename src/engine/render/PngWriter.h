#pragma once

#include "engine/render/Texture.h"

#include <string>

namespace Engine {

// Writes RGBA8 pictures as PNG files (screenshots).
class PngWriter {
public:
    // False with a reason in `error` when the file cannot be written.
    static bool Write(const std::string& path, const Texture& picture, std::string* error = nullptr);
};

} // namespace Engine
