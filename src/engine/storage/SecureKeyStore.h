#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Engine {

using SecretKey = std::array<std::uint8_t, 32>;

// Keeps 32-byte keys by name outside the app's own files: in the desktop's Secret Service
// where one runs, else in a key file that only the user can read.
class SecureKeyStore {
public:
    virtual ~SecureKeyStore() = default;
    // The stored key, or nothing when none was ever made (or it was lost).
    virtual std::optional<SecretKey> GetKey(const std::string& name) = 0;
    // The stored key, made and stored first when there is none. Nothing when it cannot be stored.
    virtual std::optional<SecretKey> GetOrCreateKey(const std::string& name) = 0;
    virtual void DeleteKey(const std::string& name) = 0;

    // The running engine's store (a service): the desktop one unless a test put another in
    // place. `SetInstance` installs one in the running engine; null goes back to the desktop one.
    static SecureKeyStore& Instance();
    static void SetInstance(std::unique_ptr<SecureKeyStore> store);
    // The Secret Service when one answers, else a key file under the user's data folder.
    static std::unique_ptr<SecureKeyStore> CreateDesktop();
};

} // namespace Engine
