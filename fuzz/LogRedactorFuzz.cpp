// The log redactor: the input is a secret, a NUL, then the text to log. No secret of three or
// more characters survives in the text that would be logged, whatever the text holds.
#include "FuzzCheck.h"

#include "rest/LogRedactor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using Vextan::Rest::LogRedactor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\0');
    const std::string secret(input.substr(0, cut == std::string_view::npos ? 0 : cut));
    const auto text = cut == std::string_view::npos ? input : input.substr(cut + 1);
    const std::string out = LogRedactor::Redact(text, {secret});
    // The mask is three stars: a secret made with stars can be formed again by it.
    if (secret.size() >= 3 && secret.find('*') == std::string::npos)
        FUZZ_CHECK(out.find(secret) == std::string::npos, "a secret survives redaction");
    return 0;
}
