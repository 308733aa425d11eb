// The minigame's settings: refused with a reason, or settings the game's rules can run on.
#include "FuzzCheck.h"

#include "minigame/MinigameSettings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using Zentrel::Minigame::MinigameSettings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto s = MinigameSettings::Parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    // A refusal is a valid outcome, but only if it filled in the error text.
    if (!s) {
        FUZZ_CHECK(!error.empty(), "settings refused without a reason");
        return 0;
    }
    // Asking for at least 1 rules out negative values as well as zero.
    FUZZ_CHECK(s->blockSpeedIncreaseScore >= 1 && s->blockSpeedResetScore >= 1,
               "a divisor of the score is 0");
    FUZZ_CHECK(s->palette.colors.size() >= 2, "the colour blend needs two entries");
    // The finite test is needed on its own: an infinite default with an infinite maximum would
    // pass the comparison.
    FUZZ_CHECK(std::isfinite(s->defaultBlockSpeed) && s->maxBlockSpeed >= s->defaultBlockSpeed,
               "block speeds out of order");
    return 0;
}
