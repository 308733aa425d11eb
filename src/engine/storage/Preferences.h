#pragma once

#include <memory>
#include <string>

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
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Returns false (with one error log) when the values cannot be kept.
    virtual bool Save() = 0;

    // $XDG_CONFIG_HOME/zentrel/preferences.json
    static std::string DefaultPath();
    static std::unique_ptr<Preferences> CreateDesktop();
};

} // namespace Engine
