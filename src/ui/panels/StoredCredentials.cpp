/*
 * Writes the sign-in name, the encrypted password and the automatic sign-in flag to the preference
 * store, and reads the flag back. Both writers pass through one helper, which sets the flag to 1
 * only beside a password it has just encrypted.
 */
#include "ui/panels/StoredCredentials.h"

#include "core/PasswordProtector.h"
#include "engine/storage/PreferenceStore.h"

namespace Zentrel::Framework::UI {

using Engine::PreferenceStore;

namespace {

void StorePassword(const std::string& password) {
    if (auto sealed = PasswordProtector::Protect(password)) {
        PreferenceStore::SetString(StoredCredentials::PasswordKey, *sealed);
        PreferenceStore::SetInt(StoredCredentials::AutologinKey, 1);
    } else {
        // Without this, a password from an earlier sign-in would stay beside the new username.
        PreferenceStore::DeleteKey(StoredCredentials::PasswordKey);
        PreferenceStore::SetInt(StoredCredentials::AutologinKey, 0);
    }
}

} // namespace

void StoredCredentials::Store(const std::string& username, const std::string& password) {
    PreferenceStore::SetString(UsernameKey, username);
    StorePassword(password);
}

void StoredCredentials::ReplacePassword(const std::string& newPassword) {
    if (AutologinOn()) StorePassword(newPassword);
}

bool StoredCredentials::AutologinOn() {
    return PreferenceStore::HasKey(AutologinKey) && PreferenceStore::GetInt(AutologinKey) == 1;
}

} // namespace Zentrel::Framework::UI
