/*
 * Fills a catalogue card from one product record and carries out its buttons. Init stores the
 * record and callbacks, asks for the cover and wires the buttons; the click handlers then work
 * from what Init stored. The game, story and shops are reached by leaving values in SavedData
 * before a message or callback, while the description and discount views are filled through
 * callbacks. Cover and discount answers can arrive after the card is gone, so their handlers hold
 * an Engine::Ref and test it before touching the card.
 */
#include "ui/panels/Product.h"

#include "beacons/BluetoothManager.h"
#include "beacons/ShopBeacon.h"
#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"
#include "ui/panels/CouponWallet.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessage.h"

#include <fmt/format.h>

namespace Zentrel::Framework::UI {

using Data::SavedData;
using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;

std::string Product::DiscountText(std::int32_t discount) {
    return discount >= 1 ? fmt::format("{}%", discount) : std::string{};
}

std::string Product::CardDescription(const std::string& info, std::size_t maxCodePoints) {
    // Without a newline, find gives npos and substr takes the whole text.
    std::string first = info.substr(0, info.find('\n'));
    std::size_t points = 0, cut = std::string::npos, lastSpace = std::string::npos;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto byte = static_cast<unsigned char>(first[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a two-byte "é"
        // once.
        if ((byte & 0xC0) == 0x80) continue; // inside a character
        // Reached only when another character follows the limit, so a paragraph of exactly
        // maxCodePoints stays whole. With a limit of 5, "Red apple" stops at the second letter of
        // "apple" and falls back to the space, giving "Red…". Text without a space before the
        // limit is cut at the limit itself.
        if (points == maxCodePoints) {
            cut = i;
            break;
        }
        if (byte == ' ') lastSpace = i;
        ++points;
    }
    if (cut == std::string::npos) return first;
    // A space is one byte, so cutting there never splits a character.
    return first.substr(0, lastSpace != std::string::npos ? lastSpace : cut) + "…";
}

std::string Product::InfoText(const Data::ProductInfo& product) {
    return fmt::format("<b>{0}</b>\n\n{1}", Engine::Text::EscapeMarkup(product.name),
                       Engine::Text::EscapeMarkup(product.info));
}

void Product::Init(const Data::ProductInfo& product, Action onPlayMinigame, Action onPostStory,
                   ViewSetup setupInfoPanel, ViewSetup setupDiscountPanel) {
    m_ProductInfo = product;
    m_OnPlayMinigame = std::move(onPlayMinigame);
    m_OnPostStory = std::move(onPostStory);
    m_SetupInfo = std::move(setupInfoPanel);
    m_SetupDiscount = std::move(setupDiscountPanel);
    // Drops the cover left by an earlier Init. The picture stays hidden until a new one arrives,
    // which also covers a product without a cover and a failed request.
    m_ProductTexture.reset();
    if (m_ProductImage) m_ProductImage->gameObject().SetActive(false);

    Engine::Ref<Product> self = this;
    if (!product.cover.empty())
        RestManager::GetImage(
            product.cover,
            [self](const Engine::TexturePtr& texture) {
                // The panel was reopened or left meanwhile: this card is gone.
                if (!self || self->gameObject().IsMarkedForDestroy() || !texture) return;
                // Kept on the card as well as shown, since the game, the description and the
                // discount view are handed it too; until it arrives they get a null texture.
                self->m_ProductTexture = texture;
                if (self->m_ProductImage) {
                    self->m_ProductImage->texture = texture;
                    self->m_ProductImage->gameObject().SetActive(true);
                }
                // The height test avoids a division by zero. An 800 by 400 cover gives a ratio of
                // 2.
                if (self->m_Fitter && texture->height() > 0)
                    self->m_Fitter->aspectRatio =
                        static_cast<float>(texture->width()) / static_cast<float>(texture->height());
            },
            [](const RestUtil::RestCallError& error) { Engine::Log::Error(error.Description); });

    if (m_ProductNameLabel) m_ProductNameLabel->SetText(product.name);
    if (m_ProductDescriptionLabel)
        m_ProductDescriptionLabel->SetText(product.info.empty() ? LocalisationManager::T("PRODUCT-CARD-HINT")
                                                                : CardDescription(product.info));
    // A label lying directly under the card has the card as its parent; the comparison with
    // gameObject() keeps a product without a discount from hiding its whole card.
    if (m_ProductDiscount) {
        m_ProductDiscount->SetText(DiscountText(product.discount));
        // The label sits on a badge, which has nothing to say without a discount.
        if (auto* badge = m_ProductDiscount->gameObject().parent(); badge && badge != &gameObject())
            badge->SetActive(product.discount >= 1);
    }
    m_Id = product.productId;

    // Listeners of an earlier Init go first, or one click would run its action twice.
    m_ButtonListeners.clear();
    auto wire = [this](const Engine::Ref<Engine::Button>& button, std::function<void()> action) {
        if (button) m_ButtonListeners.push_back(button->onClick.Listen(std::move(action)));
    };
    wire(m_MinigameButton, [this] { PlayGame(); });
    wire(m_StoryButton, [this] { PostStory(); });
    wire(m_ProductInfoButton, [this] { ShowInfo(); });
    wire(m_DiscountButton, [this] { DiscountCode(); });
    // Without stores the button is disabled and left unwired, so a click cannot open the shops
    // view with an empty choice.
    if (m_ShopsButton) {
        m_ShopsButton->interactable = !product.storeIds.empty();
        if (!product.storeIds.empty()) wire(m_ShopsButton, [this] { ShowShops(); });
    }
}

void Product::OnDestroy() {
    // A request of this card still running must not leave the overlay up for good.
    if (m_DiscountBusy) LoadingScreenManager::HideLoading();
}

void Product::PlayGame() {
    // Both values are set before the post, so they are in place whenever the scene change is
    // handled.
    SavedData::MinigameCouponId() = m_Id;
    SavedData::MinigameImage() = m_ProductTexture;
    engine().messages().Post<std::string>(MessageType::ChangeScene, std::string("Minigame-Pilebrick-New"));
}

void Product::PostStory() {
    // The id is stored first because the callback takes no argument; the one ProductsPanel passes
    // just posts MenuPostStory.
    SavedData::StoryCouponId() = m_Id;
    if (m_OnPostStory) m_OnPostStory();
}

void Product::ShowInfo() {
    RestManager::LogAction(m_Id, "View.Product", nullptr, nullptr);
    if (m_SetupInfo) m_SetupInfo(InfoText(m_ProductInfo), m_ProductTexture);
}

void Product::ShowShops() {
    // Replaces the earlier choice, so shops of two products do not mix.
    SavedData::ChosenShops().assign(m_ProductInfo.storeIds.begin(), m_ProductInfo.storeIds.end());
    engine().messages().Post(MessageType::MenuShops);
}

std::string Product::BeaconForDiscount() const {
    // Without a scanner nothing was heard, and the request goes without a beacon.
    auto* scanner = Managers::BluetoothManager::Instance();
    if (!scanner) return {};
    return Beacons::ShopBeacon::Find(scanner->RecentDevices(), SavedData::Shops());
}

void Product::DiscountCode() {
    // One request per card at a time: further calls return here until unlock has run.
    if (m_DiscountBusy) return;
    m_DiscountBusy = true;
    if (m_DiscountButton) m_DiscountButton->interactable = false;
    LoadingScreenManager::ShowLoading();
    const std::string beacon = BeaconForDiscount();
    Engine::Log::Info(fmt::format("Requesting discount for {0} in store {1}", m_Id, beacon));
    Engine::Ref<Product> self = this;
    // Used by both outcomes: success calls it at once, failure hands it to the popup, so the
    // button stays locked until the popup runs it.
    auto unlock = [self] {
        if (!self) return;
        self->m_DiscountBusy = false;
        if (self->m_DiscountButton) self->m_DiscountButton->interactable = true;
    };
    // Looked up before the request and copied into its callback, so later changes to the shop list
    // do not affect the coupon. It stays empty without a beacon or a matching shop.
    std::string shop;
    for (const auto& s : SavedData::Shops())
        if (!beacon.empty() && s.beaconId == beacon) {
            shop = s.name;
            break;
        }
    RestManager::DiscountCode(
        m_Id, beacon,
        // Kept even when the card is gone by then: the backend has issued the code to the user.
        [self, unlock, product = m_ProductInfo, shop](const Data::ProductDiscount& discount) {
            LoadingScreenManager::HideLoading();
            unlock();
            // Works from the callback's own copies of product and shop, so it needs nothing from
            // the card.
            CouponWallet::Keep(product, shop, discount.couponCode);
            if (self && self->m_SetupDiscount)
                self->m_SetupDiscount(discount.couponCode, self->m_ProductTexture);
        },
        [unlock](const RestUtil::RestCallError&) {
            LoadingScreenManager::HideLoading();
            std::make_shared<PopUpMessage>(LocalisationManager::T("DISCOUNT-FAILED"), unlock)->ShowMessage();
        });
}

} // namespace Zentrel::Framework::UI
