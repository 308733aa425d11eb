#pragma once

#include "data/Coupon.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// One of the user's coupons as a card: the product's cover, name and discount, the code with
// the shop and day it was received, and the game or a story for the product.
class Coupon : public Engine::Component {
public:
    Engine::Ref<Engine::Image> m_ProductImage;
    Engine::Ref<Engine::RawImage> m_Cover;
    Engine::Ref<Engine::AspectRatioFitter> m_CoverFitter;
    Engine::Ref<Engine::Text> m_ProductNameLabel;
    Engine::Ref<Engine::Text> m_Discount;
    Engine::Ref<Engine::Text> m_Code;
    Engine::Ref<Engine::Text> m_Details;
    Engine::Ref<Engine::Button> m_MinigameButton;
    Engine::Ref<Engine::Button> m_StoryButton;

    std::int32_t m_Id = 0;
    Engine::TexturePtr m_CoverTexture; // also the blocks' picture when the game starts from here
    std::function<void()> m_OnPlayMinigame;
    std::function<void()> m_OnPostStory;

    // A coupon whose id is no product of the catalogue has nothing to play or tell a story
    // about: both buttons stay off. A product still listed shows its name in the catalogue's
    // current language rather than the one the code was received in.
    void Init(const Data::Coupon& coupon, std::function<void()> onPlayMinigame,
              std::function<void()> onPostStory);
    void PlayGame();
    void PostStory();

private:
    void LoadCover(const std::string& url);

    std::vector<Engine::Subscription> m_ButtonListeners; // wired again by each Init
};

} // namespace Zentrel::Framework::UI
