#pragma once

#include <optional>
#include <string>

namespace Engine {

// Typed key-value preferences kept in one JSON object on disk. Every change is written at
// once and atomically (temporary file, flush, rename), so a crash never leaves half a file.
// A damaged file is reported once in the log and read as empty.
class PreferenceStore {
public:
    // Opens the store at `path` (created on first write); the default is
    // $XDG_CONFIG_HOME/zentrel/preferences.json.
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
};

} // namespace Engine
