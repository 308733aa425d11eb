#pragma once

#include "engine/core/AppIdentity.h"
#include "engine/core/BackEndModule.h"
#include "engine/storage/SecureKeyStore.h"

namespace Engine {

// Keys in the desktop keyring through the Secret Service (libsecret), under the app's keyring id.
// It lives in a module of its own (libsecret brings GIO and its tree), so it learns the app's
// identity and logs through `host`.
class SecretServiceStore : public SecureKeyStore {
public:
    explicit SecretServiceStore(const BackEndHost& host);
    // Whether a Secret Service answers on the session bus right now.
    static bool IsAvailable();

    std::optional<SecretKey> GetKey(const std::string& name) override;
    std::optional<SecretKey> GetOrCreateKey(const std::string& name) override;
    void DeleteKey(const std::string& name) override;

private:
    void Warn(const std::string& text) const;

    BackEndHost m_Host;
    AppIdentity m_Identity;
};

} // namespace Engine
