#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// One part of a multipart/form-data body. A part with a file name is a file part; an empty
// `name` sends the part without a field name.
struct MultipartSection {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::vector<std::uint8_t> data;
};

} // namespace Engine
