/*
 * Fills one card from a coupon and passes its choices on to the game and the story. Init looks the
 * coupon's id up among SavedData's products; a match decides the name, the cover and whether the
 * buttons work. The picture is requested last and arrives through a callback, so the texts do not
 * wait for it. A press writes the coupon's id to SavedData and then runs the callback given to
 * Init, so whatever that opens can read the id there.
 */
#include "ui/panels/Coupon.h"

#include "data/SavedData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "localisation/LocalisationManager.h"
#include "rest/RestManager.h"

#include <algorithm>

namespace Zentrel::Framework::UI {

using Data::SavedData;
using Vextan::Localisation::LocalisationManager;
using Vextan::Rest::RestManager;

void Coupon::Init(const Data::Coupon& coupon, std::function<void()> onPlayMinigame,
                  std::function<void()> onPostStory) {
    m_OnPlayMinigame = std::move(onPlayMinigame);
    m_OnPostStory = std::move(onPostStory);
    m_Id = coupon.id;
    // A discount of "15" shows as "15%"; an empty one clears the label instead of leaving a lone
    // percent sign.
    if (m_Discount) m_Discount->SetText(coupon.discount.empty() ? std::string{} : coupon.discount + "%");
    const auto& products = SavedData::ProductInfos();
    const auto product = std::find_if(products.begin(), products.end(),
                                      [&](const Data::ProductInfo& p) { return p.productId == coupon.id; });
    const bool tied = product != products.end();
    if (m_ProductNameLabel) m_ProductNameLabel->SetText(tied ? product->name : coupon.name);
    if (m_Code) m_Code->SetText(coupon.code);
    if (m_Details) {
        std::string where = coupon.shop.empty() ? LocalisationManager::T("COUPON-ANY-SHOP") : coupon.shop;
        m_Details->SetText(coupon.received.empty() ? where : where + " \u00B7 " + coupon.received);
    }
    LoadCover(tied ? product->cover : coupon.imageUrl);
    // Old listeners go first, or a card filled twice would run its action twice per press.
    m_ButtonListeners.clear();
    for (auto [button, action] :
         {std::pair{&m_MinigameButton, &Coupon::PlayGame}, std::pair{&m_StoryButton, &Coupon::PostStory}}) {
        if (!*button) continue;
        (*button)->interactable = tied;
        if (tied)
            m_ButtonListeners.push_back((*button)->onClick.Listen([this, action] { (this->*action)(); }));
    }
}

void Coupon::LoadCover(const std::string& url) {
    m_CoverTexture.reset();
    if (m_Cover) m_Cover->gameObject().SetActive(false);
    if (url.empty()) return;
    Engine::Ref<Coupon> self = this;
    RestManager::GetImage(
        url,
        [self](const Engine::TexturePtr& texture) {
            // The panel was reopened or left meanwhile: this card is gone.
            if (!self || self->gameObject().IsMarkedForDestroy() || !texture) return;
            self->m_CoverTexture = texture;
            if (self->m_Cover) {
                self->m_Cover->texture = texture;
                self->m_Cover->gameObject().SetActive(true);
            }
            // The check avoids dividing by a height of zero; a picture 400 wide and 200 high gives
            // a ratio of 2.
            if (self->m_CoverFitter && texture->height() > 0)
                self->m_CoverFitter->aspectRatio =
                    static_cast<float>(texture->width()) / static_cast<float>(texture->height());
        },
        [](const Vextan::Rest::RestUtil::RestCallError& error) { Engine::Log::Warning(error.Description); });
}

void Coupon::PlayGame() {
    SavedData::MinigameCouponId() = m_Id;
    // Empty if the cover has not arrived, which also replaces a picture left by an earlier card.
    SavedData::MinigameImage() = m_CoverTexture;
    if (m_OnPlayMinigame) m_OnPlayMinigame();
}

void Coupon::PostStory() {
    SavedData::StoryCouponId() = m_Id;
    if (m_OnPostStory) m_OnPostStory();
}

} // namespace Zentrel::Framework::UI
