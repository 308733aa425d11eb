// The app's settings file: any text ends in settings or in a reason, never in an exception.
#include "FuzzCheck.h"

#include "core/AppSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto settings = Vextan::Framework::AppSettings::Parse(
        std::string(reinterpret_cast<const char*>(data), size), "AppSettings.json", error);
    FUZZ_CHECK(settings || !error.empty(), "settings refused without a reason");
    return 0;
}
