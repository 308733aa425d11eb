#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigame/kit/ShopItemData.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace TreskCasualGameKit {

// One cell of a shop grid.
class ShopItem : public Engine::Component {
public:
    ShopItemData itemData;
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Image> thumbNailImage;
    Engine::Ref<Engine::Text> costText;
    Engine::Ref<Engine::GameObject> selectedOverlayImg;
    Engine::Ref<Engine::GameObject> lockImg;

    void setItem(const ShopItemData& _skin);
    void toggleLock(bool status);
    // Only an unlocked item shows the selection marker.
    void toggleselection(bool status);
    bool isSelected() const;
};

} // namespace TreskCasualGameKit
