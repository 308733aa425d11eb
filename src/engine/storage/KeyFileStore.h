#pragma once

#include "engine/storage/SecureKeyStore.h"

namespace Engine {

// Keys as files of a folder readable by the user alone (folder 0700, files 0600).
class KeyFileStore : public SecureKeyStore {
public:
    explicit KeyFileStore(std::string folder);
    std::optional<SecretKey> GetKey(const std::string& name) override;
    std::optional<SecretKey> GetOrCreateKey(const std::string& name) override;
    void DeleteKey(const std::string& name) override;

private:
    std::string PathFor(const std::string& name) const;
    std::string m_Folder;
};

} // namespace Engine
