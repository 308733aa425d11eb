#pragma once

#include "data/Coupon.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Zentrel::Framework::UI {

// One of the user's coupons as a card: its name and discount, and the game or a story for it.
class Coupon : public Engine::Component {
public:
    Engine::Ref<Engine::Image> m_ProductImage;
    Engine::Ref<Engine::Text> m_ProductNameLabel;
    Engine::Ref<Engine::Text> m_Discount;
    Engine::Ref<Engine::Button> m_MinigameButton;
    Engine::Ref<Engine::Button> m_StoryButton;

    std::int32_t m_Id = 0;
    std::function<void()> m_OnPlayMinigame;
    std::function<void()> m_OnPostStory;

    // A coupon whose id is no product of the catalogue has nothing to play or tell a story
    // about: both buttons stay off.
    void Init(const Data::Coupon& coupon, std::function<void()> onPlayMinigame,
              std::function<void()> onPostStory);
    void PlayGame();
    void PostStory();

private:
    std::vector<Engine::Subscription> m_ButtonListeners; // wired again by each Init
};

} // namespace Zentrel::Framework::UI
