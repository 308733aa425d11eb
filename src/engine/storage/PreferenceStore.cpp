#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Paths.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Engine {
namespace {

struct Store {
    std::mutex mutex;
    std::string path;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    bool loaded = false;
};

Store& S() {
    static Store s;
    return s;
}

void LoadLocked(Store& s) {
    s.loaded = true;
    s.values = nlohmann::ordered_json::object();
    std::ifstream in(s.path, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    try {
        auto parsed = nlohmann::ordered_json::parse(text.str());
        if (!parsed.is_object()) throw std::runtime_error("the file does not hold a JSON object");
        s.values = std::move(parsed);
    } catch (const std::exception& e) {
        Log::Warning("Preferences file {0} is damaged and was ignored: {1}", s.path, e.what());
        s.values = nlohmann::ordered_json::object();
    }
}

Store& Loaded() {
    Store& s = S();
    if (s.path.empty()) s.path = (std::filesystem::path(Paths::ConfigPath()) / "preferences.json").string();
    if (!s.loaded) LoadLocked(s);
    return s;
}

bool SaveLocked(Store& s) {
    std::string error;
    // Text that is not valid UTF-8 is written with replacement characters rather than lost
    // together with every other key.
    if (!AtomicFile::Write(
            s.path, s.values.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace), &error)) {
        Log::Error("Preferences could not be saved to {0}: {1}", s.path, error);
        return false;
    }
    return true;
}

} // namespace

void PreferenceStore::Open(const std::string& path) {
    std::lock_guard lock(S().mutex);
    S().path = path;
    LoadLocked(S());
}

void PreferenceStore::OpenDefault() {
    std::string path = (std::filesystem::path(Paths::ConfigPath()) / "preferences.json").string();
    Open(path);
}

const std::string& PreferenceStore::Path() {
    std::lock_guard lock(S().mutex);
    return Loaded().path;
}

bool PreferenceStore::HasKey(const std::string& key) {
    std::lock_guard lock(S().mutex);
    return Loaded().values.contains(key);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(S().mutex);
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end() || !it->is_number()) return defaultValue;
    return it->is_number_integer() ? it->get<int>() : static_cast<int>(it->get<double>());
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) {
    std::lock_guard lock(S().mutex);
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end() || !it->is_number()) return defaultValue;
    return it->get<float>();
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(S().mutex);
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(S().mutex);
    Loaded().values[key] = value;
    SaveLocked(S());
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(S().mutex);
    Loaded().values[key] = value;
    SaveLocked(S());
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(S().mutex);
    Loaded().values[key] = value;
    SaveLocked(S());
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(S().mutex);
    if (Loaded().values.erase(key) > 0) SaveLocked(S());
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(S().mutex);
    Loaded().values = nlohmann::ordered_json::object();
    SaveLocked(S());
}

bool PreferenceStore::Save() {
    std::lock_guard lock(S().mutex);
    return SaveLocked(Loaded());
}

} // namespace Engine
