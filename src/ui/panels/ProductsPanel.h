#pragma once

#include "data/ProductInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TaskHandle.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "ui/panels/MenuPanel.h"
#include "ui/panels/Product.h"
#include "ui/widgets/CardWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// The catalogue: one card per product the backend lists for the user's language, fetched again
// at every opening, with a description view and a discount-code view over the list.
class ProductsPanel : public MenuPanel {
public:
    // The engine copies no objects, so the scene hands over how a card like the template is
    // made; every card of an opening comes from it.
    using CardFactory = std::function<Product*(Engine::GameObject* container)>;

    Engine::Ref<Engine::Button> m_ProductsCancelButton;
    Engine::Ref<Engine::GameObject> m_ProductsPanel;
    Engine::Ref<Engine::GameObject> m_ProductsContainer;
    Engine::Ref<Product> m_ProductTemplate;
    CardFactory m_CardFactory;
    // Optional: keeps only the cards near the viewport active.
    Engine::Ref<CardWindow> m_CardWindow;
    // Cards made per frame once a list arrives: a catalogue of a thousand would otherwise be
    // built in the frame it arrives and hold that frame far past its time. The first batch
    // fills the screen; the rest follow, below the fold, over the next frames.
    int m_CardsPerFrame = 100;

    Engine::Ref<Engine::GameObject> m_ProductInfoPanel;
    Engine::Ref<Engine::Button> m_CloseProductInfoButton;
    Engine::Ref<Engine::RawImage> m_ProductInfoImage;
    Engine::Ref<Engine::AspectRatioFitter> m_ProductInfoImageFitter;
    Engine::Ref<Engine::Text> m_ProductInfoText;

    Engine::Ref<Engine::GameObject> m_ProductDiscountPanel;
    Engine::Ref<Engine::Button> m_CloseProductDiscountButton;
    Engine::Ref<Engine::RawImage> m_ProductDiscountImage;
    Engine::Ref<Engine::AspectRatioFitter> m_ProductDiscountImageFitter;
    Engine::Ref<Engine::Text> m_ProductDiscountText;

    std::vector<Engine::Ref<Product>> m_Products;
    std::vector<Data::ProductInfo> m_ProductInfos;

    void OnEnablePanel() override;
    // A list left halfway is not built on behind the menu; the next opening fetches it again.
    void OnDisablePanel() override { m_Building.Stop(); }
    // Makes the first batch of cards now and the rest over the next frames.
    void CreateProducts();
    // True while cards of the list held are still being made.
    bool IsBuilding() const { return m_Building.IsRunning(); }
    void ClearContent();
    void SetupProductInfoPanel(const std::string& productInfo, const Engine::TexturePtr& image);
    void SetupProductDiscountPanel(const std::string& productInfo, const Engine::TexturePtr& image);

protected:
    void Awake() override;
    Engine::Ref<Engine::GameObject>& RootView() override { return m_ProductsPanel; }

private:
    // Makes cards for the next `count` products of the list; false once the factory gives none.
    bool BuildCards(std::size_t count);
    Engine::Task BuildRest();

    std::size_t m_Built = 0;
    Engine::TaskHandle m_Building;
    // Counts the openings, so the list of an earlier one that answers late is dropped.
    unsigned m_Opening = 0;
};

} // namespace Zentrel::Framework::UI
