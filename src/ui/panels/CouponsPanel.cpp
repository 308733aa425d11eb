/*
 * Rebuilds the cards from the wallet at each opening, so codes received since the last one appear.
 * The cards come from m_CardFactory, and the two callbacks given to each post messages rather than
 * touch the panel.
 */
#include "ui/panels/CouponsPanel.h"

#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/MessageBus.h"
#include "ui/panels/CouponWallet.h"

#include <string>

namespace Zentrel::Framework::UI {

using Vextan::Framework::MessageType;

void CouponsPanel::Awake() {
    // Done before the base Awake, so that it already finds the button; one assigned earlier is
    // kept.
    if (!m_CancelButton) m_CancelButton = m_CouponsCancelButton;
    MenuPanel::Awake();
}

void CouponsPanel::OnEnablePanel() {
    Data::SavedData::UserCoupons() = CouponWallet::Held();
    CreateCoupons(Data::SavedData::UserCoupons());
}

void CouponsPanel::CreateCoupons(const std::vector<Data::Coupon>& coupons) {
    for (auto& card : m_Coupons)
        if (card) {
            // Hidden at once, so the old card does not show beside the new ones should its
            // destruction take effect later.
            card->gameObject().SetActive(false);
            Engine::Destroy(&card->gameObject());
        }
    m_Coupons.clear();
    if (m_NoCouponsLabel) m_NoCouponsLabel->SetActive(coupons.empty());
    for (const auto& coupon : coupons) {
        Coupon* card =
            m_CardFactory && m_CouponsContainer ? m_CardFactory(m_CouponsContainer.Get()) : nullptr;
        // Without a factory or a container no later card could be made either, so the loop ends.
        if (!card) break;
        // One name per card, so a script can press the second card's buttons too.
        card->gameObject().SetName("Coupon-" + std::to_string(m_Coupons.size() + 1));
        card->gameObject().SetActive(true);
        card->Init(
            coupon,
            [] {
                Engine::MessageBus::Instance().Post<std::string>(MessageType::ChangeScene,
                                                                 std::string("Minigame-Pilebrick-New"));
            },
            [] { Engine::MessageBus::Instance().Post(MessageType::MenuPostStory); });
        m_Coupons.emplace_back(card);
    }
    if (m_CouponTemplate) m_CouponTemplate->gameObject().SetActive(false);
}

} // namespace Zentrel::Framework::UI
