#pragma once

#include "minigame/kit/PlayerDataHandler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zentrel::Minigame {

// The player's saved progress. Its file layout is the one earlier versions of the game wrote:
// one MS-NRBF class record "PlayerData" with these members, in this order and of these types.
class PlayerData : public TreskCasualGameKit::PlayerDataHandler<PlayerData> {
public:
    std::int32_t score = 0;
    std::int32_t highScore = 0;
    float cash = 100;
    std::vector<std::int32_t> unlockedSkinItems;
    std::int32_t selectedSkinID = 0;
    bool soundSetting = true;

    static constexpr const char* ClassName = "PlayerData";
    static constexpr const char* LibraryName = "TreskCasualGameKit, Version=1.0.0.0, Culture=neutral, "
                                               "PublicKeyToken=null";
    static constexpr const char* ListClassName =
        "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";

    // Accepts this one schema only: the class named "PlayerData" (with or without a namespace),
    // members matched by name with their exact types, a list whose `_size` fits its array, a
    // finite cash value. Any ids and library names are accepted.
    static std::optional<PlayerData> Decode(const std::string& bytes, std::string* error = nullptr);
    std::string Encode() const;

    static PlayerData& Instance() { return PlayerDataHandler::Instance(); }
};

} // namespace Zentrel::Minigame
