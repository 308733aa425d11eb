#pragma once

#include "engine/storage/SecureKeyStore.h"

namespace Engine {

// Keys in the desktop keyring through the Secret Service (libsecret).
class SecretServiceStore : public SecureKeyStore {
public:
    // Whether a Secret Service answers on the session bus right now.
    static bool IsAvailable();

    std::optional<SecretKey> GetKey(const std::string& name) override;
    std::optional<SecretKey> GetOrCreateKey(const std::string& name) override;
    void DeleteKey(const std::string& name) override;
};

} // namespace Engine
