#pragma once

#include "engine/render/Sprite.h"

namespace TreskCasualGameKit {

struct ShopItemData {
    int ID = 0;
    bool isLocked = true; // not bought yet
    float cost = 0;
    Engine::SpritePtr thumbnail;
};

} // namespace TreskCasualGameKit
