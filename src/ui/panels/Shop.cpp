#include "ui/panels/Shop.h"

#include "data/SavedData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/device/UrlOpener.h"
#include "localisation/LocalisationManager.h"
#include "ui/widgets/PopUpMessage.h"

#include <algorithm>
#include <cctype>

namespace Zentrel::Framework::UI {

using Data::SavedData;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;

bool Shop::IsWebLink(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool web = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    // Spaces and control characters are refused anywhere in the address, not just at its start.
    return web && std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

bool Shop::IsDialable(const std::string& phone) {
    bool digit = false;
    for (unsigned char c : phone) {
        if (std::isdigit(c))
            digit = true;
        else if (c != ' ' && c != '+' && c != '-' && c != '(' && c != ')')
            return false;
    }
    // "+30 (210)" passes, "12a" stops at the letter, and "+-" or an empty text fails here for want
    // of a digit.
    return digit;
}

std::string Shop::TelUri(const std::string& phone) {
    // A tel URI holds the number alone: no "//", no spaces or other separators, a leading "+".
    std::string uri = "tel:";
    for (unsigned char c : phone)
        if (std::isdigit(c) || (c == '+' && uri.size() == 4)) uri += static_cast<char>(c);
    return uri;
}

std::string Shop::InfoText(const Data::Shop& shop) {
    std::string text = shop.description;
    const std::pair<const char*, const std::string*> lines[] = {
        {"SHOP-ADDRESS", &shop.address}, {"SHOP-PHONE", &shop.phone}, {"SHOP-HOURS", &shop.workingHours}};
    bool first = true;
    for (const auto& [key, value] : lines) {
        if (value->empty()) continue;
        if (!text.empty()) text += first ? "\n\n" : "\n";
        first = false;
        text += LocalisationManager::T(key) + ": " + *value;
    }
    return text;
}

void Shop::Init(const Data::Shop& shop, std::function<void(std::int32_t)> setupShopInfo) {
    m_Id = shop.shopId;
    m_SetupInfo = std::move(setupShopInfo);
    if (m_ShopNameLabel) m_ShopNameLabel->SetText(shop.name);
    if (m_ShopAddressLabel) m_ShopAddressLabel->SetText(shop.address);
    if (m_ShopCategory) m_ShopCategory->SetText(shop.category);

    // Drops the listeners of an earlier Init, so a card that is filled again does not answer one
    // press twice.
    m_ButtonListeners.clear();
    if (m_ShopMap) {
        const bool usable = !shop.googleMapUrl.empty() && IsWebLink(shop.googleMapUrl);
        // An empty link is an ordinary case and just disables the button; the warning is for a
        // link that is present but refused.
        if (!shop.googleMapUrl.empty() && !usable)
            Engine::Log::Warning("Shop {0} has a map link that is not a web page", shop.shopId);
        m_ShopMap->interactable = usable;
        if (usable) {
            m_MapUrl = shop.googleMapUrl;
            m_ButtonListeners.push_back(m_ShopMap->onClick.Listen([this] { RedirectMap(); }));
        }
    }
    if (m_ShopPhone) {
        const bool usable = !shop.phone.empty() && IsDialable(shop.phone);
        if (!shop.phone.empty() && !usable)
            Engine::Log::Warning("Shop {0} has a phone number that cannot be dialled", shop.shopId);
        m_ShopPhone->interactable = usable;
        if (usable) {
            m_Phone = shop.phone;
            m_ButtonListeners.push_back(m_ShopPhone->onClick.Listen([this] { RedirectPhone(); }));
        }
    }
    if (m_ShopInfoButton) {
        const std::int32_t id = shop.shopId;
        m_ButtonListeners.push_back(m_ShopInfoButton->onClick.Listen([this, id] {
            if (m_SetupInfo) m_SetupInfo(id);
        }));
    }
}

void Shop::RedirectMap() {
    OpenLink(m_MapUrl);
}

void Shop::RedirectPhone() {
    OpenLink(TelUri(m_Phone));
}

void Shop::OpenLink(const std::string& url) {
    // Looked up before the job starts, and the job captures the opener rather than this card, so
    // it does not depend on the card outliving it.
    auto* opener = &services().Get<Engine::UrlOpener>();
    // The desktop may take a moment to answer; the frames go on meanwhile.
    RunJob([opener, url] { return opener->Open(url); })
        .Then(
            [](bool opened) {
                // A refusal and an exception end in the same message, so the user hears of either.
                if (!opened)
                    std::make_shared<PopUpMessage>(LocalisationManager::T("LINK-OPEN-FAILED"))->ShowMessage();
            },
            [](const std::exception_ptr&) {
                std::make_shared<PopUpMessage>(LocalisationManager::T("LINK-OPEN-FAILED"))->ShowMessage();
            });
}

void Shop::Filter() {
    // An empty choice means no filter, and the card stays as it is. This method only ever hides;
    // showing a card again is up to the caller, as ShopsPanel::FilterShops does.
    const auto& chosen = SavedData::ChosenShops();
    if (chosen.empty()) {
        Engine::Log::Info("No chosen shops");
        return;
    }
    if (std::find(chosen.begin(), chosen.end(), m_Id) == chosen.end()) {
        Engine::Log::Info("Im not contained in the chosen shops i have ID: {0}", m_Id);
        gameObject().SetActive(false);
    }
    Engine::Log::Info("I have ID: {0}", m_Id);
}

} // namespace Zentrel::Framework::UI
