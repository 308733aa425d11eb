#pragma once

#include "data/Shop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "ui/panels/MenuPanel.h"
#include "ui/panels/Shop.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Zentrel::Framework::UI {

// The shops, fetched again at every opening; only those of one product while a product card's
// filter is set, and then back leads to the products.
class ShopsPanel : public MenuPanel {
public:
    // As with the products: the scene says how a card like the template is made.
    using CardFactory = std::function<Shop*(Engine::GameObject* container)>;

    Engine::Ref<Engine::Button> m_ShopsCancelButton;
    Engine::Ref<Engine::GameObject> m_ShopsPanel;
    Engine::Ref<Engine::GameObject> m_ShopsContainer;
    Engine::Ref<Shop> m_ShopTemplate;
    CardFactory m_CardFactory;
    std::vector<Engine::Ref<Shop>> m_Shops;

    Engine::Ref<Engine::GameObject> m_ShopInfoPanel;
    Engine::Ref<Engine::Button> m_ShopInfoCancelButton;
    Engine::Ref<Engine::RawImage> m_ShopImage;
    Engine::Ref<Engine::AspectRatioFitter> m_ShopImageFitter;
    Engine::Ref<Engine::Text> m_ShopName;
    Engine::Ref<Engine::Text> m_ShopInfo;

    void OnEnablePanel() override;
    void CreateShops(const std::vector<Data::Shop>& shops);
    void FilterShops();
    void EmptyList();
    void SetupShopInfoPanel(std::int32_t shopId);

protected:
    void Awake() override;
    Engine::Ref<Engine::GameObject>& RootView() override { return m_ShopsPanel; }
    // With a product's shop filter set, back leads to the products; else to the menu.
    void Cancel() override;

private:
    unsigned m_Opening = 0; // an earlier opening's late list is dropped
};

} // namespace Zentrel::Framework::UI
