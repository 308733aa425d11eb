#pragma once

#include "data/Coupon.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "ui/panels/Coupon.h"
#include "ui/panels/MenuPanel.h"

#include <functional>
#include <vector>

namespace Zentrel::Framework::UI {

// The discount codes the user has received (no backend call lists them: the app keeps them,
// see CouponWallet), each leading to its product's game and story; a label says when there is
// none yet.
class CouponsPanel : public MenuPanel {
public:
    using CardFactory = std::function<Coupon*(Engine::GameObject* container)>;

    Engine::Ref<Engine::Button> m_CouponsCancelButton;
    Engine::Ref<Engine::GameObject> m_CouponsPanel;
    Engine::Ref<Engine::GameObject> m_CouponsContainer;
    Engine::Ref<Engine::GameObject> m_NoCouponsLabel;
    Engine::Ref<Coupon> m_CouponTemplate;
    CardFactory m_CardFactory;
    std::vector<Engine::Ref<Coupon>> m_Coupons;

    void OnEnablePanel() override;
    void CreateCoupons(const std::vector<Data::Coupon>& coupons);

protected:
    void Awake() override;
    Engine::Ref<Engine::GameObject>& RootView() override { return m_CouponsPanel; }
};

} // namespace Zentrel::Framework::UI
