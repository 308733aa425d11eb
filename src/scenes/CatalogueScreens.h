#pragma once

#include "engine/core/GameObject.h"
#include "ui/panels/CouponsPanel.h"
#include "ui/panels/ProductsPanel.h"
#include "ui/panels/SettingsPanel.h"
#include "ui/panels/ShopsPanel.h"
#include "ui/panels/StoryPanel.h"

namespace Zentrel::Scenes {

// The main scene's catalogue screens: products, shops, coupons, the story and the settings.
// Each panel component goes on `host`, its views under `canvas`; the list panels get the
// builder of their cards.
class CatalogueScreens {
public:
    static Framework::UI::ProductsPanel* BuildProducts(Engine::GameObject* canvas, Engine::GameObject* host);
    static Framework::UI::ShopsPanel* BuildShops(Engine::GameObject* canvas, Engine::GameObject* host);
    static Framework::UI::CouponsPanel* BuildCoupons(Engine::GameObject* canvas, Engine::GameObject* host);
    static Framework::UI::StoryPanel* BuildStory(Engine::GameObject* canvas, Engine::GameObject* host);
    static Framework::UI::SettingsPanel* BuildSettings(Engine::GameObject* canvas, Engine::GameObject* host);

    // One product card under `container`, as the products panel's template and copies are made.
    static Framework::UI::Product* MakeProductCard(Engine::GameObject* container);
    static Framework::UI::Shop* MakeShopCard(Engine::GameObject* container);
    static Framework::UI::Coupon* MakeCouponCard(Engine::GameObject* container);
};

} // namespace Zentrel::Scenes
