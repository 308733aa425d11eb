#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// A raw request body with its media type.
struct UploadBody {
    std::vector<std::uint8_t> data;
    std::string contentType = "application/octet-stream";
};

} // namespace Engine
