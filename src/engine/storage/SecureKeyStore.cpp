/*
 * Chooses the desktop's key store and reaches the current one through the running engine's
 * services, holding no global of its own. Instance and SetInstance therefore throw
 * std::logic_error when no engine is running.
 */
#include "engine/storage/SecureKeyStore.h"

#include "engine/core/Engine.h"
#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"
#include "engine/storage/SecretServiceStore.h"

#include <filesystem>
#include <stdexcept>

namespace Engine {
namespace {

Services& RunningServices() {
    Engine* engine = Engine::Instance();
    if (!engine) throw std::logic_error("SecureKeyStore used without a running engine");
    return engine->services();
}

} // namespace

std::unique_ptr<SecureKeyStore> SecureKeyStore::CreateDesktop() {
    // The keyring is asked at each call, and the store returned does not switch later if a keyring
    // comes or goes.
    if (SecretServiceStore::IsAvailable()) return std::make_unique<SecretServiceStore>();
    return std::make_unique<KeyFileStore>(
        (std::filesystem::path(Paths::PersistentDataPath()) / "keys").string());
}

SecureKeyStore& SecureKeyStore::Instance() {
    return RunningServices().Get<SecureKeyStore>();
}

void SecureKeyStore::SetInstance(std::unique_ptr<SecureKeyStore> store) {
    if (store)
        RunningServices().Set<SecureKeyStore>(std::move(store));
    else
        RunningServices().Remove<SecureKeyStore>();
}

} // namespace Engine
