#pragma once

#include <string>
#include <string_view>

namespace Engine {

// UTF-8 to code points and back. Malformed bytes decode as U+FFFD rather than failing, so a
// bad string from a server still shows something.
class Utf8 {
public:
    static std::u32string Decode(std::string_view text);
    static std::string Encode(std::u32string_view text);
    static std::string Encode(char32_t c) { return Encode(std::u32string_view(&c, 1)); }
};

} // namespace Engine
