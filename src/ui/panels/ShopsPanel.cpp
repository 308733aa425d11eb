#include "ui/panels/ShopsPanel.h"

#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessage.h"

namespace Zentrel::Framework::UI {

using Data::SavedData;
using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;

void ShopsPanel::Awake() {
    // Done before MenuPanel::Awake, so the base class already has the button when it runs.
    if (!m_CancelButton) m_CancelButton = m_ShopsCancelButton;
    MenuPanel::Awake();
    Wire(m_ShopInfoCancelButton, [this] {
        if (m_ShopInfoPanel) m_ShopInfoPanel->SetActive(false);
    });
}

void ShopsPanel::OnEnablePanel() {
    if (m_ShopInfoPanel) m_ShopInfoPanel->SetActive(false);
    EmptyList();
    LoadingScreenManager::ShowLoading();
    const unsigned opening = ++m_Opening;
    Engine::Ref<ShopsPanel> self = this;
    RestManager::GetShops(
        [self, opening](const std::vector<Data::Shop>& shops) {
            if (!self || opening != self->m_Opening) return;
            SavedData::Shops() = shops;
            // A picture that failed earlier is asked for again; the ones held are not.
            for (const auto& shop : shops)
                SavedData::AddShopImage(shop.shopId, shop.url);
            self->CreateShops(shops);
        },
        [self, opening](const RestUtil::RestCallError& error) {
            if (!self || opening != self->m_Opening) return;
            Engine::Log::Info(error.Description);
            // The panel stays with its back button; the overlay must not stay over it.
            LoadingScreenManager::HideLoading();
            std::make_shared<PopUpMessage>(LocalisationManager::T("SHOPS-LOAD-FAILED"))->ShowMessage();
        });
}

void ShopsPanel::CreateShops(const std::vector<Data::Shop>& shops) {
    Engine::Log::Info("Creating shops");
    Engine::Ref<ShopsPanel> self = this;
    for (const auto& shop : shops) {
        Shop* card = m_CardFactory && m_ShopsContainer ? m_CardFactory(m_ShopsContainer.Get()) : nullptr;
        // Without a card the loop ends, but the lines after it still run, so the overlay comes
        // down and the template is hidden.
        if (!card) break;
        card->gameObject().SetName("Shop-" + std::to_string(shop.shopId));
        card->Init(shop, [self](std::int32_t id) {
            if (self) self->SetupShopInfoPanel(id);
        });
        m_Shops.emplace_back(card);
    }
    FilterShops();
    LoadingScreenManager::HideLoading();
    if (m_ShopTemplate) m_ShopTemplate->gameObject().SetActive(false);
}

void ShopsPanel::FilterShops() {
    for (auto& card : m_Shops) {
        if (!card) continue;
        // Shown first because Filter can only hide: a card hidden under an earlier choice would
        // otherwise stay hidden under a new one.
        card->gameObject().SetActive(true);
        card->Filter();
    }
}

void ShopsPanel::EmptyList() {
    for (auto& card : m_Shops)
        if (card) {
            // Hidden at once, so the old card is out of sight before its destruction takes effect.
            card->gameObject().SetActive(false);
            Engine::Destroy(&card->gameObject());
        }
    m_Shops.clear();
}

void ShopsPanel::SetupShopInfoPanel(std::int32_t shopId) {
    if (m_ShopInfoPanel) m_ShopInfoPanel->SetActive(true);
    Engine::TexturePtr picture;
    if (auto* stored = SavedData::ShopImages().find(std::to_string(shopId))) picture = *stored;
    // A shop whose picture never arrived shows its texts alone.
    if (m_ShopImage) {
        m_ShopImage->texture = picture;
        m_ShopImage->gameObject().SetActive(picture != nullptr);
    }
    if (m_ShopImageFitter && picture && picture->height() > 0)
        m_ShopImageFitter->aspectRatio =
            static_cast<float>(picture->width()) / static_cast<float>(picture->height());
    for (const auto& shop : SavedData::Shops())
        if (shop.shopId == shopId) {
            if (m_ShopName) m_ShopName->SetText(shop.name);
            if (m_ShopInfo) m_ShopInfo->SetText(Shop::InfoText(shop));
        }
}

void ShopsPanel::Cancel() {
    auto& chosen = SavedData::ChosenShops();
    const bool filtered = !chosen.empty();
    chosen.clear();
    engine().messages().Post(filtered ? MessageType::MenuProducts : MessageType::MenuMain);
}

} // namespace Zentrel::Framework::UI
