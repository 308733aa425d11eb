#include "engine/render/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        const char* bytes;
        std::u32string expected;
    } cases[] = {
        {"a\xCE\xB1z", U"a\u03B1z"},                       // Greek alpha
        {"\xF0\x9F\x98\x80", U"\U0001F600"},               // four bytes
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // a surrogate is not text
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                     // overlong slash
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},           // overlong in three bytes
        {"\xCE", U"\uFFFD"},                               // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::Utf8::Decode(c.bytes), c.expected) << c.bytes;
        // Whatever came in, what goes back out is valid UTF-8 that decodes to the same.
        EXPECT_EQ(Engine::Utf8::Decode(Engine::Utf8::Encode(Engine::Utf8::Decode(c.bytes))), c.expected);
    }
}

} // namespace
