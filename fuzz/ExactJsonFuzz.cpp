// The exact-key reader over every record type; what it reads is written, read again and must
// write the same text.
#include "FuzzCheck.h"
#include "JsonRecords.h"

#include "data/JsonManager.h"

#include <utility>

using Vextan::Utils::JsonManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ForRecordOf(data, size, []<typename T>(std::string_view text) {
        auto read = JsonManager::DeserializedJson<T>(text);
        if (!read) return;
        auto written = JsonManager::SerializedObject(*read);
        if (!written) return; // text that is not UTF-8 is refused by the writer, with a reason
        auto again = JsonManager::DeserializedJson<T>(*written);
        FUZZ_CHECK(again, "a record written by the app does not read back");
        FUZZ_CHECK(JsonManager::SerializedObject(*again) == written, "a record does not read back the same");
    });
    return 0;
}
