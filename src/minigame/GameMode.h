#pragma once

#include "engine/core/Component.h"

namespace Zentrel::Minigame {

// Where the game switches between its normal and AR modes. Only the normal mode exists so
// far: `isARModeOn` stays false and the AR button is never offered. The AR mode plugs in here
// (its setup, `SwitchGameMode` and the per-frame placement of the tower).
class GameMode : public Engine::Component {
public:
    bool isARModeOn = false;

    // The start control: starts a game and keeps the tower where it stands until the next
    // game is prepared.
    void StartGame();
};

} // namespace Zentrel::Minigame
