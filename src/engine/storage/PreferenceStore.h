#pragma once

#include <string>

namespace Engine {

class Preferences;

// The names app code uses for preferences; each call reaches the `Preferences` service of the
// running engine (see Preferences.h), so nothing outlives that engine. Used without an engine
// they throw std::logic_error.
class PreferenceStore {
public:
    // Points the running engine at the JSON file at `path` (created on first write); the default
    // is $XDG_CONFIG_HOME/zentrel/preferences.json.
    static void Open(const std::string& path);
    static void OpenDefault();
    static const std::string& Path();

    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Returns false (with one error log) when the file cannot be written.
    static bool Save();

    // The running engine's service.
    static Preferences& Current();
};

} // namespace Engine
