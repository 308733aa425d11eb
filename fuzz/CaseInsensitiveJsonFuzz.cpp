// The lenient reader of the catalogue answers over every record type, one record and a list;
// what it reads is written with the app's writer and must read back the same.
#include "FuzzCheck.h"
#include "JsonRecords.h"

#include "data/CaseInsensitiveJsonReader.h"
#include "data/JsonManager.h"

using Vextan::Utils::CaseInsensitiveJsonReader;
using Vextan::Utils::JsonManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ForRecordOf(data, size, []<typename T>(std::string_view text) {
        if (auto list = CaseInsensitiveJsonReader::DecodeList<T>(text)) {
            for (const auto& item : *list) {
                auto written = JsonManager::SerializedObject(item);
                if (!written) continue;
                auto again = CaseInsensitiveJsonReader::Decode<T>(*written);
                FUZZ_CHECK(again, "a record written by the app does not read back");
                FUZZ_CHECK(JsonManager::SerializedObject(*again) == written,
                           "a record does not read back the same");
            }
        }
        if (auto one = CaseInsensitiveJsonReader::Decode<T>(text)) {
            auto written = JsonManager::SerializedObject(*one);
            if (!written) return;
            auto again = CaseInsensitiveJsonReader::Decode<T>(*written);
            FUZZ_CHECK(again && JsonManager::SerializedObject(*again) == written,
                       "a record does not read back the same");
        }
    });
    return 0;
}
