#pragma once

#include <string>
#include <vector>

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
    // Changes hold for the run at once; false when the file could not be written (see Preferences.h).
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static bool DeleteKey(const std::string& key);
    static bool DeleteAll();
    static bool DeleteAllExcept(const std::vector<std::string>& kept);
    static bool Save();

    // The running engine's service.
    static Preferences& Current();
};

} // namespace Engine
