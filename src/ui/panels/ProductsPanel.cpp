#include "ui/panels/ProductsPanel.h"

#include "core/MessageType.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Object.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessage.h"

#include <algorithm>

namespace Zentrel::Framework::UI {

using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;

namespace {

void Hide(const Engine::Ref<Engine::GameObject>& view) {
    if (view) view->SetActive(false);
}

// Fills one of the two views over the list. Without a picture (the cover has not arrived) the
// view shows its text alone rather than an empty frame.
void FillView(const Engine::Ref<Engine::GameObject>& view, const Engine::Ref<Engine::RawImage>& picture,
              const Engine::Ref<Engine::AspectRatioFitter>& fitter, const Engine::Ref<Engine::Text>& label,
              const std::string& text, const Engine::TexturePtr& image) {
    if (picture) {
        // Assigned even when null, so the picture of the product viewed before does not linger in
        // the widget.
        picture->texture = image;
        picture->gameObject().SetActive(image != nullptr);
    }
    // The height check keeps the division defined, and the casts keep it fractional: 800 by 600
    // gives about 1.33, where whole numbers would give 1. Without a picture the old ratio stays,
    // which does not show because the picture is hidden.
    if (fitter && image && image->height() > 0)
        fitter->aspectRatio = static_cast<float>(image->width()) / static_cast<float>(image->height());
    if (label) label->SetText(text);
    if (view) view->SetActive(true);
}

} // namespace

void ProductsPanel::Awake() {
    // Filled in before the base class wakes, so the button is already in place when
    // MenuPanel::Awake runs. A cancel button set in the scene wins.
    if (!m_CancelButton) m_CancelButton = m_ProductsCancelButton;
    MenuPanel::Awake();
    Wire(m_CloseProductInfoButton, [this] { Hide(m_ProductInfoPanel); });
    Wire(m_CloseProductDiscountButton, [this] { Hide(m_ProductDiscountPanel); });
}

void ProductsPanel::OnEnablePanel() {
    Hide(m_ProductInfoPanel);
    Hide(m_ProductDiscountPanel);
    ClearContent();
    m_ProductInfos.clear();
    LoadingScreenManager::ShowLoading();
    // Both callbacks carry the number of their opening. If the first opening gets 1 and the panel
    // is opened again before the answer comes, m_Opening is 2 and the answer carrying 1 is
    // dropped; the overlay then stays up for the second request.
    const unsigned opening = ++m_Opening;
    Engine::Ref<ProductsPanel> self = this;
    RestManager::GetProductInfos(
        [self, opening](const std::vector<Data::ProductInfo>& products) {
            if (!self || opening != self->m_Opening) return;
            self->m_ProductInfos = products;
            self->CreateProducts();
        },
        [self, opening](const RestUtil::RestCallError& error) {
            if (!self || opening != self->m_Opening) return;
            Engine::Log::Warning(error.Description);
            // Nothing else may take the overlay down, and opened by a message the panel was
            // all there was on screen: the message leads back to the menu.
            LoadingScreenManager::HideLoading();
            self->DisablePanel();
            std::make_shared<PopUpMessage>(LocalisationManager::T("PRODUCTS-LOAD-FAILED"), [] {
                Engine::MessageBus::Instance().Post(MessageType::MenuMain);
            })->ShowMessage();
        });
}

void ProductsPanel::CreateProducts() {
    m_Building.Stop();
    m_Built = 0;
    const bool more = BuildCards(static_cast<std::size_t>(std::max(1, m_CardsPerFrame)));
    // The list is usable once the screen is filled; the cards below the fold come unseen.
    LoadingScreenManager::HideLoading();
    if (more && m_Built < m_ProductInfos.size()) m_Building = StartCoroutine(BuildRest());
}

Engine::Task ProductsPanel::BuildRest() {
    while (m_Built < m_ProductInfos.size()) {
        co_await Engine::NextFrame{};
        if (!BuildCards(static_cast<std::size_t>(std::max(1, m_CardsPerFrame)))) break;
    }
}

bool ProductsPanel::BuildCards(std::size_t count) {
    if (m_ProductTemplate) m_ProductTemplate->gameObject().SetActive(true);
    Engine::Ref<ProductsPanel> self = this;
    const std::size_t first = m_Products.size();
    const std::size_t end = std::min(m_ProductInfos.size(), m_Built + count);
    bool made = true;
    for (; m_Built < end; ++m_Built) {
        const auto& info = m_ProductInfos[m_Built];
        Product* card =
            m_CardFactory && m_ProductsContainer ? m_CardFactory(m_ProductsContainer.Get()) : nullptr;
        if (!card) {
            made = false;
            break;
        }
        card->gameObject().SetName("Product-" + std::to_string(info.productId));
        card->gameObject().SetActive(true);
        card->Init(
            info, nullptr, [] { Engine::MessageBus::Instance().Post(MessageType::MenuPostStory); },
            [self](const std::string& text, const Engine::TexturePtr& image) {
                if (self) self->SetupProductInfoPanel(text, image);
            },
            [self](const std::string& text, const Engine::TexturePtr& image) {
                if (self) self->SetupProductDiscountPanel(text, image);
            });
        m_Products.emplace_back(card);
    }
    // A factory that gives out ends the list where it is.
    if (!made) m_Built = m_ProductInfos.size();
    if (m_CardWindow) {
        std::vector<Engine::Ref<Engine::GameObject>> objects;
        for (std::size_t i = first; i < m_Products.size(); ++i)
            objects.emplace_back(&m_Products[i]->gameObject());
        // The scroll length is the whole list's from the first batch on.
        m_CardWindow->AddCards(std::move(objects), made ? m_ProductInfos.size() : m_Products.size());
    }
    if (m_ProductTemplate) m_ProductTemplate->gameObject().SetActive(false);
    return made;
}

void ProductsPanel::ClearContent() {
    m_Building.Stop();
    m_Built = 0;
    for (auto& card : m_Products)
        if (card) {
            // Out of the layout at once; the object itself goes at the end of the frame.
            card->gameObject().SetActive(false);
            Engine::Destroy(&card->gameObject());
        }
    m_Products.clear();
    if (m_CardWindow) m_CardWindow->SetCards({});
}

void ProductsPanel::SetupProductInfoPanel(const std::string& productInfo, const Engine::TexturePtr& image) {
    FillView(m_ProductInfoPanel, m_ProductInfoImage, m_ProductInfoImageFitter, m_ProductInfoText, productInfo,
             image);
}

void ProductsPanel::SetupProductDiscountPanel(const std::string& productInfo,
                                              const Engine::TexturePtr& image) {
    FillView(m_ProductDiscountPanel, m_ProductDiscountImage, m_ProductDiscountImageFitter,
             m_ProductDiscountText, productInfo, image);
}

} // namespace Zentrel::Framework::UI
