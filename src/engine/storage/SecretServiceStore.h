#pragma once

#include "engine/core/AppIdentity.h"
#include "engine/storage/SecureKeyStore.h"

namespace Engine {

// Keys in the desktop keyring through the Secret Service (libsecret), under the app's keyring id.
class SecretServiceStore : public SecureKeyStore {
public:
    SecretServiceStore();
    // Whether a Secret Service answers on the session bus right now.
    static bool IsAvailable();

    std::optional<SecretKey> GetKey(const std::string& name) override;
    std::optional<SecretKey> GetOrCreateKey(const std::string& name) override;
    void DeleteKey(const std::string& name) override;

private:
    AppIdentity m_Identity;
};

} // namespace Engine
