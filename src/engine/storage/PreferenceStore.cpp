/*
 * Static front for the preferences service of the running engine. Each call looks the service up
 * afresh through `Current` and forwards to it, so no state is held here and a service installed by
 * `Open` is used from the next call on.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Engine.h"
#include "engine/storage/JsonFilePreferences.h"

#include <stdexcept>

namespace Engine {

// The forwarding methods all depend on this check, so calling them before an engine exists throws
// instead of returning defaults.
Preferences& PreferenceStore::Current() {
    Engine* engine = Engine::Instance();
    if (!engine) throw std::logic_error("PreferenceStore used without a running engine");
    return engine->services().Get<Preferences>();
}

// The file is loaded while the JsonFilePreferences is being constructed, so its values are
// available as soon as the service is set. A missing or damaged file still gives a working, empty
// store.
void PreferenceStore::Open(const std::string& path) {
    Engine* engine = Engine::Instance();
    if (!engine) throw std::logic_error("PreferenceStore used without a running engine");
    engine->services().Set<Preferences>(std::make_unique<JsonFilePreferences>(path));
}

void PreferenceStore::OpenDefault() {
    Open(Preferences::DefaultPath());
}

// The reference points into the current service, so copy the string if it must outlast that
// service.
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

void PreferenceStore::SetInt(const std::string& key, int value) {
    Current().SetInt(key, value);
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    Current().SetFloat(key, value);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Current().SetString(key, value);
}

void PreferenceStore::DeleteKey(const std::string& key) {
    Current().DeleteKey(key);
}

void PreferenceStore::DeleteAll() {
    Current().DeleteAll();
}

// With the JSON file service each setter has already saved, so an explicit call mainly serves to
// learn whether writing works.
bool PreferenceStore::Save() {
    return Current().Save();
}

} // namespace Engine
