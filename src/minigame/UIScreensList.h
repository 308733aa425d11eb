/*
 * Numbers the game's screens and cards and gives each its name as text, for callers that open them
 * by enumerator.
 */
#pragma once

namespace Zentrel::Minigame {

enum class UIScreensList {
    HomeScreen = 0,
    HUD = 1,
    SkinsShop = 2,
    GameOver = 3,
    ContinueGame = 4,
    BuyPopUp = 5,
    Help = 6,
    Paused = 7
};

// The switch has no default; a value outside the enumerators, such as 8 from a cast, falls through
// to the empty string.
inline const char* NameOf(UIScreensList screen) {
    switch (screen) {
    case UIScreensList::HomeScreen:
        return "HomeScreen";
    case UIScreensList::HUD:
        return "HUD";
    case UIScreensList::SkinsShop:
        return "SkinsShop";
    case UIScreensList::GameOver:
        return "GameOver";
    case UIScreensList::ContinueGame:
        return "ContinueGame";
    case UIScreensList::BuyPopUp:
        return "BuyPopUp";
    case UIScreensList::Help:
        return "Help";
    case UIScreensList::Paused:
        return "Paused";
    }
    return "";
}

} // namespace Zentrel::Minigame
