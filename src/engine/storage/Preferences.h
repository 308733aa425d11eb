#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Typed key-value preferences: an engine service. The desktop back end is a JSON file in the
// user's config folder (`JsonFilePreferences`); tests may put an in-memory one in place.
// App code uses the `PreferenceStore` names, which reach the running engine's service.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual const std::string& path() const = 0;
    virtual bool HasKey(const std::string& key) = 0;
    // A value of another type reads as the default.
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    // Each change holds for the rest of the run at once; the result says whether it was also kept
    // for the next run (false: with one error log per run of failures, not one per call).
    virtual bool SetInt(const std::string& key, int value) = 0;
    virtual bool SetFloat(const std::string& key, float value) = 0;
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    virtual bool DeleteKey(const std::string& key) = 0;
    virtual bool DeleteAll() = 0;
    // Deletes every key but those named.
    virtual bool DeleteAllExcept(const std::vector<std::string>& kept) = 0;
    virtual bool Save() = 0;

    // $XDG_CONFIG_HOME/zentrel/preferences.json
    static std::string DefaultPath();
    static std::unique_ptr<Preferences> CreateDesktop();
};

} // namespace Engine
