// The backend's reader of form bodies and query strings: strict, and what it accepts is UTF-8.
#include "FuzzCheck.h"

#include "FormBody.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using Zentrel::Backend::FormBody;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto form = FormBody::Parse(text);
    if (!form) return 0;
    std::size_t fields = text.empty() ? 0 : 1;
    for (char c : text)
        fields += c == '&';
    FUZZ_CHECK(form->Size() <= fields, "more fields than the text holds");
    // Each field by name, as the endpoints ask for them.
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        auto field = text.substr(start, end - start);
        auto name = std::string(field.substr(0, field.find('=')));
        if (form->Has(name)) {
            FUZZ_CHECK(FormBody::IsValidUtf8(form->Get(name)), "an accepted value is not UTF-8");
            form->GetInt(name);
        }
        start = end + 1;
    }
    return 0;
}
