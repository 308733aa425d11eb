#include "engine/storage/JsonFilePreferences.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Paths.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace Engine {

std::string Preferences::DefaultPath() {
    return (std::filesystem::path(Paths::ConfigPath()) / "preferences.json").string();
}

std::unique_ptr<Preferences> Preferences::CreateDesktop() {
    return std::make_unique<JsonFilePreferences>(DefaultPath());
}

JsonFilePreferences::JsonFilePreferences(std::string path) : m_Path(std::move(path)) {
    Load();
}

void JsonFilePreferences::Load() {
    m_Values = nlohmann::ordered_json::object();
    std::ifstream in(m_Path, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    try {
        auto parsed = nlohmann::ordered_json::parse(text.str());
        if (!parsed.is_object()) throw std::runtime_error("the file does not hold a JSON object");
        m_Values = std::move(parsed);
    } catch (const std::exception& e) {
        Log::Warning("Preferences file {0} is damaged and was ignored: {1}", m_Path, e.what());
        m_Values = nlohmann::ordered_json::object();
    }
}

bool JsonFilePreferences::Save() {
    std::string error;
    // Text that is not valid UTF-8 is written with replacement characters rather than lost
    // together with every other key.
    if (!AtomicFile::Write(
            m_Path, m_Values.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace), &error)) {
        Log::Error("Preferences could not be saved to {0}: {1}", m_Path, error);
        return false;
    }
    return true;
}

bool JsonFilePreferences::HasKey(const std::string& key) {
    return m_Values.contains(key);
}

int JsonFilePreferences::GetInt(const std::string& key, int defaultValue) {
    auto it = m_Values.find(key);
    if (it == m_Values.end() || !it->is_number()) return defaultValue;
    // A number no int holds (hand-edited, or written by something else) reads as absent: casting
    // it would be undefined.
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>() <= std::numeric_limits<int>::max() ? it->get<int>() : defaultValue;
    if (it->is_number_integer()) {
        auto i = it->get<std::int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()
                   ? static_cast<int>(i)
                   : defaultValue;
    }
    double d = it->get<double>();
    return d > std::numeric_limits<int>::min() - 1.0 && d < std::numeric_limits<int>::max() + 1.0
               ? static_cast<int>(d)
               : defaultValue;
}

float JsonFilePreferences::GetFloat(const std::string& key, float defaultValue) {
    auto it = m_Values.find(key);
    if (it == m_Values.end() || !it->is_number()) return defaultValue;
    return it->get<float>();
}

std::string JsonFilePreferences::GetString(const std::string& key, const std::string& defaultValue) {
    auto it = m_Values.find(key);
    if (it == m_Values.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

void JsonFilePreferences::SetInt(const std::string& key, int value) {
    m_Values[key] = value;
    Save();
}

void JsonFilePreferences::SetFloat(const std::string& key, float value) {
    m_Values[key] = value;
    Save();
}

void JsonFilePreferences::SetString(const std::string& key, const std::string& value) {
    m_Values[key] = value;
    Save();
}

void JsonFilePreferences::DeleteKey(const std::string& key) {
    if (m_Values.erase(key) > 0) Save();
}

void JsonFilePreferences::DeleteAll() {
    m_Values = nlohmann::ordered_json::object();
    Save();
}

} // namespace Engine
