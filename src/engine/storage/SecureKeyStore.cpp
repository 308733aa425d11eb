/*
 * Picks where secret keys are kept and reaches the chosen store as a service of the running
 * engine. CreateDesktop tries the keyring module, then falls back to KeyFileStore; Instance and
 * SetInstance go through RunningServices and throw without an engine.
 */
#include "engine/storage/SecureKeyStore.h"

#include "engine/core/BackEndModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"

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
    // The keyring's module makes a store only when a Secret Service answers.
    if (auto module = BackEndModule::Load("keys-secret")) {
        // A module that loads may still make no store. Control then drops to the key file below
        // without the warning, which covers only a failed load.
        if (auto store = (*module)->Create<SecureKeyStore>("ZentrelCreateSecureKeyStore"))
            return std::move(*store);
    } else {
        Log::Warning("The desktop keyring is not available ({0}); keys are kept in a key file.",
                     module.error());
    }
    return std::make_unique<KeyFileStore>(
        (std::filesystem::path(Paths::PersistentDataPath()) / "keys").string());
}

SecureKeyStore& SecureKeyStore::Instance() {
    return RunningServices().Get<SecureKeyStore>();
}

// Takes ownership of the store.
void SecureKeyStore::SetInstance(std::unique_ptr<SecureKeyStore> store) {
    if (store)
        RunningServices().Set<SecureKeyStore>(std::move(store));
    else
        RunningServices().Remove<SecureKeyStore>();
}

} // namespace Engine
