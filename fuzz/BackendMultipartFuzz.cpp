// The backend's multipart reader: the first line is the content type, the rest the body. Every
// part it finds lies within the body.
#include "FuzzCheck.h"

#include "MultipartBody.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using Zentrel::Backend::MultipartBody;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    if (newline == std::string_view::npos) return 0;
    const auto type = input.substr(0, newline);
    const auto body = input.substr(newline + 1);
    auto parsed = MultipartBody::Parse(type, body);
    if (!parsed) return 0;
    std::size_t total = 0;
    for (const auto& part : parsed->Parts()) {
        total += part.data.size();
        FUZZ_CHECK(part.data.empty() || body.find(part.data) != std::string_view::npos,
                   "a part's data is not in the body");
    }
    FUZZ_CHECK(total <= body.size(), "the parts hold more than the body");
    return 0;
}
