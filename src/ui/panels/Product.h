#pragma once

#include "data/ProductInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// One product of the catalogue as a card: its cover, name and discount, and the ways from it
// to the game, a story, its description, a discount code and the shops that sell it.
class Product : public Engine::Component {
public:
    using Action = std::function<void()>;
    using ViewSetup = std::function<void(const std::string& text, const Engine::TexturePtr& image)>;

    Engine::Ref<Engine::RawImage> m_ProductImage;
    Engine::Ref<Engine::AspectRatioFitter> m_Fitter;
    Engine::Ref<Engine::Text> m_ProductNameLabel;
    // The start of the product's description, or a hint at what the buttons do.
    Engine::Ref<Engine::Text> m_ProductDescriptionLabel;
    Engine::Ref<Engine::Text> m_ProductDiscount;
    Engine::Ref<Engine::Button> m_MinigameButton;
    Engine::Ref<Engine::Button> m_StoryButton;
    Engine::Ref<Engine::Button> m_ProductInfoButton;
    Engine::Ref<Engine::Button> m_DiscountButton;
    Engine::Ref<Engine::Button> m_ShopsButton;

    std::int32_t m_Id = 0;
    Engine::TexturePtr m_ProductTexture;
    Data::ProductInfo m_ProductInfo;
    Action m_OnPlayMinigame;
    Action m_OnPostStory;
    ViewSetup m_SetupInfo;
    ViewSetup m_SetupDiscount;

    void Init(const Data::ProductInfo& product, Action onPlayMinigame, Action onPostStory,
              ViewSetup setupInfoPanel, ViewSetup setupDiscountPanel);
    void PlayGame();
    void PostStory();
    void ShowInfo();
    void DiscountCode();
    void ShowShops();

    // The discount label's text: "15%" from 15, nothing below 1.
    static std::string DiscountText(std::int32_t discount);
    // The info view's text; the backend's words cannot add markup of their own.
    static std::string InfoText(const Data::ProductInfo& product);
    // The card's preview of a description: its first paragraph, cut after a whole word with "…"
    // when longer than `maxCodePoints`.
    static std::string CardDescription(const std::string& info, std::size_t maxCodePoints = 90);

protected:
    void OnDestroy() override;

private:
    // The shop beacon a discount request names; empty asks for the product's general code.
    std::string BeaconForDiscount() const;

    bool m_DiscountBusy = false;
    std::vector<Engine::Subscription> m_ButtonListeners; // wired again by each Init
};

} // namespace Zentrel::Framework::UI
