#pragma once

#include "data/Coupon.h"
#include "data/ProductInfo.h"

#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// The discount codes the user has received, kept with the preferences under "Coupons" so they
// outlive the run, and tied to the user name they were received under: another user signing
// in on the same machine does not see them, and signing out forgets them.
class CouponWallet {
public:
    static constexpr const char* CouponsKey = "Coupons";

    // The code a product card received, newest first. The same code received again moves to
    // the top rather than showing twice.
    static void Keep(const Data::ProductInfo& product, const std::string& shop, const std::string& code);
    static std::vector<Data::Coupon> Held();
    static void Forget();

    // Local time as the cards show it: "2026-12-30 21:50".
    static std::string Now();
};

} // namespace Zentrel::Framework::UI
