/*
 * Keeps received codes as one JSON text in the preferences, holding the list and the user name it
 * belongs to. Keep and Held both read the wallet afresh and compare its owner with the stored user
 * name, so no copy in memory can go stale. Keep then rewrites the whole text.
 */
#include "ui/panels/CouponWallet.h"

#include "data/JsonManager.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "ui/panels/StoredCredentials.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace Zentrel::Framework::UI {

using Engine::PreferenceStore;

namespace {

struct Wallet {
    std::string owner;
    std::vector<Data::Coupon> coupons;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("owner", &Wallet::owner), Member("coupons", &Wallet::coupons)};
    }
};

std::string Owner() {
    return PreferenceStore::GetString(StoredCredentials::UsernameKey);
}

// Missing and damaged text both give an empty wallet, so callers need no error path. Damaged text
// stays stored until Keep overwrites it or Forget deletes it.
Wallet Read() {
    const std::string text = PreferenceStore::GetString(CouponWallet::CouponsKey);
    if (text.empty()) return {};
    std::string error;
    auto wallet = Vextan::Utils::JsonManager::DeserializedJson<Wallet>(text, &error);
    if (!wallet) {
        Engine::Log::Warning("Kept discount codes are damaged and were ignored: {0}", error);
        return {};
    }
    return *wallet;
}

} // namespace

void CouponWallet::Keep(const Data::ProductInfo& product, const std::string& shop, const std::string& code) {
    if (code.empty()) return;
    Wallet wallet = Read();
    // Another user's wallet is replaced here, not merged; Held merely hides it.
    if (wallet.owner != Owner()) wallet = Wallet{Owner(), {}};
    std::erase_if(wallet.coupons, [&](const Data::Coupon& c) { return c.code == code; });
    Data::Coupon coupon;
    coupon.id = product.productId;
    coupon.name = product.name;
    // A discount below 1 is kept as empty text, which the card shows as no discount: 0 gives "",
    // 15 gives "15".
    coupon.discount = product.discount >= 1 ? std::to_string(product.discount) : std::string{};
    coupon.imageUrl = product.cover;
    coupon.code = code;
    coupon.shop = shop;
    coupon.received = Now();
    wallet.coupons.insert(wallet.coupons.begin(), std::move(coupon));
    // If serialising fails, the text stored before stays as it was.
    if (auto text = Vextan::Utils::JsonManager::SerializedObject(wallet))
        PreferenceStore::SetString(CouponsKey, *text);
}

std::vector<Data::Coupon> CouponWallet::Held() {
    Wallet wallet = Read();
    if (wallet.owner != Owner()) return {};
    return wallet.coupons;
}

void CouponWallet::Forget() {
    PreferenceStore::DeleteKey(CouponsKey);
}

std::string CouponWallet::Now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

} // namespace Zentrel::Framework::UI
