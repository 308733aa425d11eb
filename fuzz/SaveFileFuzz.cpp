// The minigame's save file: the stream reader and the record on it. A record that decodes is
// encoded again and must decode to the same values and bytes.
#include "FuzzCheck.h"

#include "minigame/PlayerData.h"
#include "minigame/kit/NrbfReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

using Zentrel::Minigame::PlayerData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TreskCasualGameKit::NrbfReader::Read(bytes);
    auto read = PlayerData::Decode(bytes);
    if (!read) return 0;
    const std::string encoded = read->Encode();
    auto again = PlayerData::Decode(encoded);
    FUZZ_CHECK(again, "a save file written by the game does not read back");
    FUZZ_CHECK(again->score == read->score && again->highScore == read->highScore &&
                   again->cash == read->cash && again->unlockedSkinItems == read->unlockedSkinItems &&
                   again->selectedSkinID == read->selectedSkinID && again->soundSetting == read->soundSetting,
               "a save file does not read back the same");
    FUZZ_CHECK(again->Encode() == encoded, "a save file is not written the same twice");
    return 0;
}
