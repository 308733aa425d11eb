#include "engine/storage/SecureKeyStore.h"

#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"
#include "engine/storage/SecretServiceStore.h"

#include <filesystem>
#include <mutex>

namespace Engine {
namespace {

std::unique_ptr<SecureKeyStore>& Slot() {
    static std::unique_ptr<SecureKeyStore> store;
    return store;
}

} // namespace

SecureKeyStore& SecureKeyStore::Instance() {
    auto& slot = Slot();
    if (!slot) {
        if (SecretServiceStore::Available())
            slot = std::make_unique<SecretServiceStore>();
        else
            slot = std::make_unique<KeyFileStore>(
                (std::filesystem::path(Paths::PersistentDataPath()) / "keys").string());
    }
    return *slot;
}

void SecureKeyStore::SetInstance(std::unique_ptr<SecureKeyStore> store) {
    Slot() = std::move(store);
}

} // namespace Engine
