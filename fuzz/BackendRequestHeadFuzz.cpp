// Raw bytes to the demo backend over loopback, as any client on the network may send them: the
// server answers or closes, and never fails on its own (no 5xx but a refusal for load).
#include "FuzzCheck.h"
#include "LoopbackBackend.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer = Exchange(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(!AnyServerError(answer), "the server failed on a request");
    return 0;
}
