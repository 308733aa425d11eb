/*
 * Turns a password into prefixed text for storage and back, using libsodium's secret box and a key
 * from the secure key store. Protect seals the password behind a random nonce, encodes the whole
 * as base64 and adds the prefix; Reveal takes the same steps backwards. Each failure they check
 * for ends in an empty result, not an exception.
 */
#include "core/PasswordProtector.h"

#include "engine/core/Log.h"
#include "engine/storage/SecureKeyStore.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace Zentrel::Framework {

bool PasswordProtector::IsProtected(const std::string& stored) {
    return stored.rfind(Prefix, 0) == 0;
}

std::optional<std::string> PasswordProtector::Protect(const std::string& password) {
    if (sodium_init() < 0) return std::nullopt;
    auto key = Engine::SecureKeyStore::Instance().GetOrCreateKey(KeyName);
    if (!key) {
        Engine::Log::Warning("No key for the stored password could be had; it is not stored.");
        return std::nullopt;
    }
    // Nonce (24 bytes), then MAC (16), then cipher text as long as the password: 8 characters take
    // 48 bytes.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size());
    unsigned char* nonce = box.data();
    // A secret box needs a new nonce for each message under the same key; it is stored in front
    // because Reveal needs it again.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(password.data()), password.size(), nonce,
                          key->data());
    sodium_memzero(key->data(), key->size());
    std::string encoded(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a terminating zero, which must not end up in the stored text: 48
    // bytes give 65, cut to 64.
    encoded.resize(std::strlen(encoded.c_str()));
    return std::string(Prefix) + encoded;
}

PasswordProtector::Revealed PasswordProtector::Reveal(const std::string& stored) {
    if (stored.empty()) return {};
    if (!IsProtected(stored)) return {stored, true};
    if (sodium_init() < 0) return {};
    const std::string encoded = stored.substr(std::strlen(Prefix));
    std::vector<unsigned char> box(encoded.size());
    std::size_t len = 0;
    // The minimum length keeps the subtraction for the plain text's size from wrapping below zero;
    // exactly 40 bytes means an empty password.
    if (sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        Engine::Log::Warning("The stored password is damaged and was ignored.");
        return {};
    }
    // Does not create a key, since a new one could not open an old box.
    auto key = Engine::SecureKeyStore::Instance().GetKey(KeyName);
    if (!key) {
        Engine::Log::Warning("The key of the stored password is gone; the password was ignored.");
        return {};
    }
    std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                        box.data() + crypto_secretbox_NONCEBYTES,
                                        len - crypto_secretbox_NONCEBYTES, box.data(), key->data());
    sodium_memzero(key->data(), key->size());
    if (rc != 0) {
        Engine::Log::Warning(
            "The stored password could not be decrypted (the key has changed); it was ignored.");
        return {};
    }
    return {std::move(plain), false};
}

} // namespace Zentrel::Framework
