#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Zentrel::Backend {

// Secrets handed to clients. Only their hashes are stored, so a copy of the
// database does not sign anyone in.
class TokenCodec {
public:
    // 256 random bits, URL-safe base64 without padding.
    static std::string NewBearerToken();
    // A short code a person can type from an e-mail: 10 characters from an
    // alphabet without look-alikes (about 50 bits).
    static std::string NewUserCode();
    // Random upper-case letters and digits, for coupon codes.
    static std::string NewCouponPart(std::size_t length);
    static std::vector<unsigned char> Hash(std::string_view token);
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
};

} // namespace Zentrel::Backend
