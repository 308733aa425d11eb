/*
 * Forwards each preference call to the Preferences service of the running engine and holds no
 * state of its own. Current looks the service up anew every time, and Open registers a JSON-backed
 * one for the calls that follow.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Engine.h"
#include "engine/storage/JsonFilePreferences.h"

#include <stdexcept>

namespace Engine {

// Looked up per call, so callers should not hold on to the reference across an Open or beyond the
// engine's life.
Preferences& PreferenceStore::Current() {
    Engine* engine = Engine::Instance();
    if (!engine) throw std::logic_error("PreferenceStore used without a running engine");
    return engine->services().Get<Preferences>();
}

void PreferenceStore::Open(const std::string& path) {
    Engine* engine = Engine::Instance();
    if (!engine) throw std::logic_error("PreferenceStore used without a running engine");
    // Registered under the interface type, because Current asks for Preferences and not for
    // JsonFilePreferences.
    engine->services().Set<Preferences>(std::make_unique<JsonFilePreferences>(path));
}

// The default path is worked out before Open checks for an engine, so that step runs even when the
// call ends in std::logic_error.
void PreferenceStore::OpenDefault() {
    Open(Preferences::DefaultPath());
}

const std::string& PreferenceStore::Path() {
    return Current().path();
}

bool PreferenceStore::HasKey(const std::string& key) {
    return Current().HasKey(key);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) {
    return Current().GetInt(key, defaultValue);
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) {
    return Current().GetFloat(key, defaultValue);
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) {
    return Current().GetString(key, defaultValue);
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
    return Current().SetInt(key, value);
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
    return Current().SetFloat(key, value);
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    return Current().SetString(key, value);
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    return Current().DeleteKey(key);
}

bool PreferenceStore::DeleteAll() {
    return Current().DeleteAll();
}

bool PreferenceStore::DeleteAllExcept(const std::vector<std::string>& kept) {
    return Current().DeleteAllExcept(kept);
}

bool PreferenceStore::Save() {
    return Current().Save();
}

} // namespace Engine
