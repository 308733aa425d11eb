/*
 * Fills a coupon card and links its two buttons to the minigame and the story, passing the chosen
 * coupon on through SavedData.
 */
#include "ui/panels/Coupon.h"

#include "data/SavedData.h"

#include <algorithm>

namespace Zentrel::Framework::UI {

using Data::SavedData;

void Coupon::Init(const Data::Coupon& coupon, std::function<void()> onPlayMinigame,
                  std::function<void()> onPostStory) {
    m_OnPlayMinigame = std::move(onPlayMinigame);
    m_OnPostStory = std::move(onPostStory);
    if (m_ProductNameLabel) m_ProductNameLabel->SetText(coupon.name);
    m_Id = coupon.id;
    // "20" shows as "20%", and an empty discount shows nothing instead of a lone percent sign.
    if (m_Discount) m_Discount->SetText(coupon.discount.empty() ? std::string{} : coupon.discount + "%");
    const auto& products = SavedData::ProductInfos();
    const bool tied = std::any_of(products.begin(), products.end(),
                                  [&](const Data::ProductInfo& p) { return p.productId == coupon.id; });
    // The old listeners go first, or a card initialised twice would act twice on one click.
    m_ButtonListeners.clear();
    for (auto [button, action] :
         {std::pair{&m_MinigameButton, &Coupon::PlayGame}, std::pair{&m_StoryButton, &Coupon::PostStory}}) {
        if (!*button) continue;
        (*button)->interactable = tied;
        if (tied)
            m_ButtonListeners.push_back((*button)->onClick.Listen([this, action] { (this->*action)(); }));
    }
}

void Coupon::PlayGame() {
    // Written before the callback, which takes no argument and so cannot be told which coupon was
    // chosen. PostStory keeps the same order.
    SavedData::MinigameCouponId() = m_Id;
    if (m_OnPlayMinigame) m_OnPlayMinigame();
}

void Coupon::PostStory() {
    SavedData::StoryCouponId() = m_Id;
    if (m_OnPostStory) m_OnPostStory();
}

} // namespace Zentrel::Framework::UI
