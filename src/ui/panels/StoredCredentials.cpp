#include "ui/panels/StoredCredentials.h"

#include "core/PasswordProtector.h"
#include "engine/core/Engine.h"
#include "engine/storage/PreferenceStore.h"

namespace Zentrel::Framework::UI {

using Engine::PreferenceStore;

namespace {

struct RunSession {
    bool held = false;
    bool noticeDue = false;
    bool told = false;
};

RunSession& Session() {
    return Engine::Engine::RunningState<RunSession>("StoredCredentials");
}

// Not `&&`: each key is written even after one fails, so what can be kept is kept.
bool StorePassword(const std::string& password) {
    if (auto sealed = PasswordProtector::Protect(password)) {
        bool kept = PreferenceStore::SetString(StoredCredentials::PasswordKey, *sealed);
        kept &= PreferenceStore::SetInt(StoredCredentials::AutologinKey, 1);
        return kept;
    }
    PreferenceStore::DeleteKey(StoredCredentials::PasswordKey);
    PreferenceStore::SetInt(StoredCredentials::AutologinKey, 0);
    return false;
}

void HoldForRun() {
    auto& session = Session();
    session.held = true;
    if (!session.told) session.noticeDue = true;
}

} // namespace

bool StoredCredentials::Store(const std::string& username, const std::string& password) {
    bool kept = PreferenceStore::SetString(UsernameKey, username);
    kept &= StorePassword(password);
    if (!kept) HoldForRun();
    return kept;
}

void StoredCredentials::ReplacePassword(const std::string& newPassword) {
    if (AutologinOn() && !StorePassword(newPassword)) HoldForRun();
}

bool StoredCredentials::AutologinOn() {
    return PreferenceStore::HasKey(AutologinKey) && PreferenceStore::GetInt(AutologinKey) == 1;
}

bool StoredCredentials::SignInHeld() {
    return Session().held;
}

void StoredCredentials::EndHeldSignIn() {
    Session().held = false;
}

bool StoredCredentials::TakeNotice() {
    auto& session = Session();
    if (!session.noticeDue) return false;
    session.noticeDue = false;
    session.told = true;
    return true;
}

} // namespace Zentrel::Framework::UI
