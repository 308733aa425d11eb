// The preferences file as found on disk: every key reads as some value of each type, and what is
// set is written and reads back the same.
#include "FuzzCheck.h"
#include "ScratchFile.h"

#include "engine/core/Log.h"
#include "engine/storage/JsonFilePreferences.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Engine::Log::SetLevel(Engine::LogLevel::Error), true);
    (void)quiet;
    const std::string path = WriteScratch("preferences.json", data, size);
    std::vector<std::string> keys;
    {
        auto parsed = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
        if (parsed.is_object())
            for (auto it = parsed.begin(); it != parsed.end(); ++it)
                keys.push_back(it.key());
    }
    Engine::JsonFilePreferences preferences(path);
    for (const auto& key : keys) {
        preferences.GetInt(key, 0);
        preferences.GetFloat(key, 0);
        preferences.GetString(key, {});
    }
    const std::string key = keys.empty() ? "fuzz" : keys.front();
    preferences.SetInt(key + "#int", static_cast<int>(size) - 1000);
    preferences.SetString(key, std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
    Engine::JsonFilePreferences reread(path);
    FUZZ_CHECK(reread.GetInt(key + "#int", 0) == static_cast<int>(size) - 1000, "an int does not read back");
    const std::string written = preferences.GetString(key, {});
    const std::string back = reread.GetString(key, {});
    // Text that is not UTF-8 is written with replacement characters; valid text comes back whole.
    bool utf8 = true;
    try {
        (void)nlohmann::json(written).dump();
    } catch (const nlohmann::json::exception&) {
        utf8 = false;
    }
    if (utf8) FUZZ_CHECK(back == written, "a text does not read back the same");
    return 0;
}
