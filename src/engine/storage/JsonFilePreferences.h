#pragma once

#include "engine/storage/Preferences.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Engine {

// Preferences kept in one JSON object on disk. Every change is written at once and atomically
// (temporary file, flush, rename), so a crash never leaves half a file, and the temporaries a
// killed run left are removed on opening. A damaged file is reported once in the log, kept
// aside as "<file>.bad" and read as empty; the file is created on the first write.
class JsonFilePreferences : public Preferences {
public:
    explicit JsonFilePreferences(std::string path);

    const std::string& path() const override { return m_Path; }
    bool HasKey(const std::string& key) override;
    int GetInt(const std::string& key, int defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    bool SetInt(const std::string& key, int value) override;
    bool SetFloat(const std::string& key, float value) override;
    bool SetString(const std::string& key, const std::string& value) override;
    bool DeleteKey(const std::string& key) override;
    bool DeleteAll() override;
    bool DeleteAllExcept(const std::vector<std::string>& kept) override;
    bool Save() override;

private:
    void Load();

    std::string m_Path;
    bool m_FailureLogged = false;
    nlohmann::ordered_json m_Values = nlohmann::ordered_json::object();
};

} // namespace Engine
