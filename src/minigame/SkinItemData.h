/*
 * Extends the kit's shop item with a texture and wraps a vector of such items.
 */
#pragma once

#include "engine/render/Texture.h"
#include "minigame/kit/ShopItemData.h"

#include <vector>

namespace Zentrel::Minigame {

struct SkinItemData : TreskCasualGameKit::ShopItemData {
    Engine::TexturePtr texture;
};

struct SkinList {
    std::vector<SkinItemData> skins;
};

} // namespace Zentrel::Minigame
