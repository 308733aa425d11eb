#pragma once

#include "data/Shop.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// One shop as a card: name, address and category, its map link, its phone and its info view.
class Shop : public Engine::Component {
public:
    Engine::Ref<Engine::Text> m_ShopNameLabel;
    Engine::Ref<Engine::Text> m_ShopAddressLabel;
    Engine::Ref<Engine::Text> m_ShopCategory;
    Engine::Ref<Engine::Button> m_ShopMap;
    Engine::Ref<Engine::Button> m_ShopPhone;
    Engine::Ref<Engine::Button> m_ShopInfoButton;

    std::int32_t m_Id = 0;
    std::string m_MapUrl;
    std::string m_Phone;
    std::function<void(std::int32_t)> m_SetupInfo;

    void Init(const Data::Shop& shop, std::function<void(std::int32_t)> setupShopInfo);
    void RedirectMap();
    void RedirectPhone();
    void Filter();

    // Only web pages are opened as maps: a record could name any other scheme.
    static bool IsWebLink(const std::string& url);
    // Digits, spaces and "+-()", with at least one digit: anything else could make the tel link
    // into something other than a number to dial.
    static bool IsDialable(const std::string& phone);
    // The URI that dials `phone` (one IsDialable accepts): "tel:" and its digits, "+" kept.
    static std::string TelUri(const std::string& phone);
    // The info view's text: the description, then the address, phone and working hours that
    // the shop has, each after its label in the current language.
    static std::string InfoText(const Data::Shop& shop);

private:
    void OpenLink(const std::string& url);

    std::vector<Engine::Subscription> m_ButtonListeners; // wired again by each Init
};

} // namespace Zentrel::Framework::UI
