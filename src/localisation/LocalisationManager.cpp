/*
 * Keeps the app's texts for one language in a `State` that the running engine holds, so every
 * static method here works on the same data. A load reads a JSON resource into a separate map,
 * swaps it in only when all of it is good, and then raises the change event. `T` looks keys up in
 * whatever map was loaded last. `AddStartupLoadToAppEngine` has to be called before the app engine
 * is created for the first load to happen as a creation step.
 */
#include "localisation/LocalisationManager.h"

#include "core/AppEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Resources.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <set>

namespace Vextan::Localisation {

struct LocalisationManager::State {
    std::map<std::string, std::string> dictionary;
    std::string culture;
    std::set<std::string> missingReported; // of the dictionary loaded last
    Engine::Event<> onLanguageChange;
    bool startupLoadAdded = false;
};

LocalisationManager::State& LocalisationManager::Current() {
    return Engine::Engine::RunningState<State>("LocalisationManager");
}

const std::map<std::string, std::string>& LocalisationManager::dictionary() {
    return Current().dictionary;
}

const std::string& LocalisationManager::CurrectLanguageCulture() {
    return Current().culture;
}

// Changes only the culture's name: no dictionary is loaded and no event is raised. `LoadDicionary`
// sets name and texts together.
void LocalisationManager::SetCurrectLanguageCulture(const std::string& culture) {
    Current().culture = culture;
}

Engine::Event<>& LocalisationManager::onLanguageChange() {
    return Current().onLanguageChange;
}

// Full Unicode mapping, so the result can be longer than the input: "straße" becomes "STRASSE".
std::string LocalisationManager::ToUpper(const std::string& text) {
    // The root locale, not the user's: keys must upper-case the same in every language.
    std::string out;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

bool LocalisationManager::LoadDicionary(const std::string& path, const std::string& languageCulture) {
    Engine::Log::Info("<color=green>LoadDicionary {0}</color>", languageCulture);
    State& state = Current();
    // Joined without a separator, so a folder path must bring its own slash: "texts/" and "en"
    // give "texts/en".
    const std::string resourceName = path + languageCulture;
    auto text = Engine::Resources::LoadText(resourceName);
    if (!text) {
        Engine::Log::Warning("Can't load {0} from resources.", resourceName);
        return false;
    }
    // Filled apart from the live dictionary, so an entry that fails halfway leaves the texts in
    // use untouched.
    std::map<std::string, std::string> decoded;
    try {
        auto json = nlohmann::json::parse(*text);
        // Thrown into the catch below, so parse errors and wrong shapes end in the same warning
        // and `false`.
        if (!json.is_object()) throw std::runtime_error("not a JSON object");
        for (auto& [key, value] : json.items()) {
            if (!value.is_string()) throw std::runtime_error("the value of " + key + " is not a string");
            // Keys are stored as the file spells them, while `T` searches in capitals; only keys
            // written in upper case can be found.
            decoded.emplace(key, value.get<std::string>());
        }
    } catch (const std::exception& e) {
        Engine::Log::Warning("Dictionary {0} is not a JSON object of strings ({1}); keeping the {2} texts.",
                             resourceName, e.what(),
                             state.culture.empty() ? std::string("previous") : state.culture);
        return false;
    }
    // Culture and texts are both in place before the event is raised, because listeners may call
    // `T` or read the culture at once.
    state.culture = languageCulture;
    state.dictionary = std::move(decoded);
    state.missingReported.clear();
    state.onLanguageChange.Invoke();
    return true;
}

std::string LocalisationManager::T(const std::string& key) {
    std::string upper = ToUpper(key);
    State& state = Current();
    if (auto it = state.dictionary.find(upper); it != state.dictionary.end()) return it->second;
    // Said once per key and dictionary, so that a text built from a key nobody wrote down (a
    // prefix and a value, say) is seen in any run; before the first load every key is missing.
    if (!state.culture.empty() && state.missingReported.insert(upper).second)
        Engine::Log::Warning("The {0} dictionary has no text for {1}.", state.culture, upper);
    return upper + "_NO_KEY_";
}

void LocalisationManager::StartupLoad(const Framework::AppSettings& settings) {
    std::string culture =
        Engine::PreferenceStore::HasKey("locale") ? Engine::PreferenceStore::GetString("locale") : "";
    // A stored but empty culture counts as none.
    if (culture.empty()) {
        culture = settings.DefaultLocalisationLanguageCulture;
        Engine::PreferenceStore::SetString("locale", culture);
    }
    LoadDicionary(settings.LocalisationDictionaryResourcesPath, culture);
}

void LocalisationManager::AddStartupLoadToAppEngine() {
    // The flag lives in the engine's state, so a new engine run can add the step again.
    State& state = Current();
    if (state.startupLoadAdded) return;
    state.startupLoadAdded = true;
    Framework::AppEngine::AddCreationStep([](Framework::AppEngine& app) { StartupLoad(app.appSettings); });
}

} // namespace Vextan::Localisation
