// The automation driver's script parser: steps or a reason.
#include "FuzzCheck.h"

#include "engine/automation/ScriptDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto steps = Engine::ScriptDriver::Parse(std::string(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(steps || !steps.error().empty(), "a script refused without a reason");
    return 0;
}
