// The entry point of the back-end module; the engine looks it up by name. Nothing is made when no
// Secret Service answers, and the engine keeps its keys in a file instead.
#include "engine/core/BackEndModule.h"
#include "engine/storage/SecretServiceStore.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) Engine::SecureKeyStore*
ZentrelCreateSecureKeyStore(const Engine::BackEndHost* host) {
    if (!Engine::SecretServiceStore::IsAvailable()) return nullptr;
    return std::make_unique<Engine::SecretServiceStore>(host ? *host : Engine::BackEndHost{}).release();
}
