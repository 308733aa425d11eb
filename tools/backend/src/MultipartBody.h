#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zentrel::Backend {

// A multipart/form-data body. We read it ourselves because the app's story
// upload sends a file part with a file name and no field name, and the
// library's reader drops the file name of such a part.
class MultipartBody {
public:
    struct Part {
        std::string name;
        std::string filename;
        bool hasFilename{false};
        std::string contentType;
        std::string data;
    };

    // Nothing when the content type is not multipart/form-data with a
    // boundary, or the body does not follow it to the closing delimiter.
    static std::optional<MultipartBody> Parse(std::string_view contentType, std::string_view body);

    const std::vector<Part>& Parts() const { return m_Parts; }

private:
    std::vector<Part> m_Parts;
};

} // namespace Zentrel::Backend
