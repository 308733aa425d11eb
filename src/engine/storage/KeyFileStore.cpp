/*
 * Keeps each 32-byte key as raw bytes in a file of its own, whose path is worked out from the
 * key's name on every call. Creating a key tries a read first; only on a miss are random bytes
 * drawn and written through AtomicFile, and a new key is returned only once that write has
 * succeeded.
 */
#include "engine/storage/KeyFileStore.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace Engine {

KeyFileStore::KeyFileStore(std::string folder) : m_Folder(std::move(folder)) {}

std::string KeyFileStore::PathFor(const std::string& name) const {
    // Key names are ours, but keep them to one harmless file name all the same.
    std::string safe;
    // The cast is needed because isalnum is undefined for negative char values. "a/b.c" gives
    // "a_b_c.key".
    for (char c : name)
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return (std::filesystem::path(m_Folder) / (safe + ".key")).string();
}

std::optional<SecretKey> KeyFileStore::GetKey(const std::string& name) {
    std::ifstream in(PathFor(name), std::ios::binary);
    if (!in) return std::nullopt;
    SecretKey key{};
    in.read(reinterpret_cast<char*>(key.data()), key.size());
    // A file shorter than 32 bytes counts as no key, so a half-filled array is never returned.
    if (in.gcount() != static_cast<std::streamsize>(key.size())) return std::nullopt;
    return key;
}

std::optional<SecretKey> KeyFileStore::GetOrCreateKey(const std::string& name) {
    if (auto existing = GetKey(name)) return existing;
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(m_Folder, ec);
    ::chmod(m_Folder.c_str(), 0700);
    AtomicFile::RemoveStaleTemporaries(PathFor(name));
    SecretKey key{};
    randombytes_buf(key.data(), key.size());
    const auto written = AtomicFile::Write(
        PathFor(name), std::string_view(reinterpret_cast<const char*>(key.data()), key.size()),
        /*ownerOnly=*/true);
    if (!written) {
        Log::Error("A key could not be stored: {0}", written.error());
        sodium_memzero(key.data(), key.size());
        return std::nullopt;
    }
    return key;
}

void KeyFileStore::DeleteKey(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(PathFor(name), ec);
}

} // namespace Engine
