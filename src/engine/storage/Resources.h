#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Engine {

// Read-only text and binary resources under the assets folder, named without extension
// ("Localisation/en-GB" finds Localisation/en-GB.json or .txt).
class Resources {
public:
    static std::optional<std::string> LoadText(const std::string& name);
    static std::optional<std::vector<unsigned char>> LoadBytes(const std::string& relativePath);
    // Full path of a resource file, or empty when it does not exist.
    static std::string Locate(const std::string& relativePath);
};

} // namespace Engine
