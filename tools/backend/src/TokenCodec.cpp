/*
 * Draws random tokens and codes from libsodium and reduces tokens to digests, which also serve to
 * compare two secrets.
 */
#include "TokenCodec.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace Zentrel::Backend {

namespace {

// randombytes_uniform picks each index without the bias a plain modulo could bring. The alphabet
// must not be empty.
std::string RandomFrom(std::string_view alphabet, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        out += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
    return out;
}

} // namespace

std::string TokenCodec::NewBearerToken() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length counts the terminating zero: 32 bytes need 44 characters with it, and the
    // cut leaves 43.
    out.resize(out.find('\0'));
    return out;
}

std::string TokenCodec::NewUserCode() {
    return RandomFrom("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 10);
}

std::string TokenCodec::NewCouponPart(std::size_t length) {
    return RandomFrom("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", length);
}

std::vector<unsigned char> TokenCodec::Hash(std::string_view token) {
    std::vector<unsigned char> out(crypto_generichash_BYTES);
    // No key is used, so equal tokens give equal digests and a stored digest can be matched later.
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return out;
}

bool TokenCodec::ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Compare fixed-size digests so neither the content nor the length leaks
    // through timing.
    const auto ha = Hash(a);
    const auto hb = Hash(b);
    // sodium_memcmp needs equal lengths, which both digests have whatever the lengths of a and b.
    return sodium_memcmp(ha.data(), hb.data(), ha.size()) == 0;
}

} // namespace Zentrel::Backend
