#include "localisation/LocalisationManager.h"

#include "core/AppEngine.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Resources.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Vextan::Localisation {

std::string LocalisationManager::ToUpper(const std::string& text) {
    // The root locale, not the user's: keys must upper-case the same in every language.
    std::string out;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

bool LocalisationManager::LoadDicionary(const std::string& path, const std::string& languageCulture) {
    Engine::Log::Info("<color=green>LoadDicionary {0}</color>", languageCulture);
    const std::string resourceName = path + languageCulture;
    auto text = Engine::Resources::LoadText(resourceName);
    if (!text) {
        Engine::Log::Warning("Can't load {0} from resources.", resourceName);
        return false;
    }
    std::map<std::string, std::string> decoded;
    try {
        auto json = nlohmann::json::parse(*text);
        if (!json.is_object()) throw std::runtime_error("not a JSON object");
        for (auto& [key, value] : json.items()) {
            if (!value.is_string()) throw std::runtime_error("the value of " + key + " is not a string");
            decoded.emplace(key, value.get<std::string>());
        }
    } catch (const std::exception& e) {
        Engine::Log::Warning("Dictionary {0} is not a JSON object of strings ({1}); keeping the {2} texts.",
                             resourceName, e.what(), s_Culture.empty() ? std::string("previous") : s_Culture);
        return false;
    }
    s_Culture = languageCulture;
    s_Dictionary = std::move(decoded);
    onLanguageChange.Invoke();
    return true;
}

std::string LocalisationManager::T(const std::string& key) {
    std::string upper = ToUpper(key);
    if (auto it = s_Dictionary.find(upper); it != s_Dictionary.end()) return it->second;
    return upper + "_NO_KEY_";
}

void LocalisationManager::StartupLoad(const Framework::AppSettings& settings) {
    std::string culture =
        Engine::PreferenceStore::HasKey("locale") ? Engine::PreferenceStore::GetString("locale") : "";
    if (culture.empty()) {
        culture = settings.DefaultLocalisationLanguageCulture;
        Engine::PreferenceStore::SetString("locale", culture);
    }
    LoadDicionary(settings.LocalisationDictionaryResourcesPath, culture);
}

void LocalisationManager::AddStartupLoadToAppEngine() {
    if (s_StartupLoadAdded) return;
    s_StartupLoadAdded = true;
    Framework::AppEngine::AddCreationStep([](Framework::AppEngine& app) { StartupLoad(app.appSettings); });
}

void LocalisationManager::Reset() {
    s_Dictionary.clear();
    s_Culture.clear();
    onLanguageChange.Clear();
    s_StartupLoadAdded = false;
}

} // namespace Vextan::Localisation
