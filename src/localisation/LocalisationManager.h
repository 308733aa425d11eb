#pragma once

#include "core/AppSettings.h"
#include "engine/core/Event.h"
#include "engine/core/RunState.h"

#include <map>
#include <string>

namespace Vextan::Localisation {

// The run's one dictionary: upper-case key → text in the current language, loaded from the
// text resource <path><culture> (a JSON object of strings).
class LocalisationManager {
public:
    static const std::map<std::string, std::string>& dictionary() { return s_Dictionary; }
    static const std::string& CurrectLanguageCulture() { return s_Culture; }
    static void SetCurrectLanguageCulture(const std::string& culture) { s_Culture = culture; }
    // Raised after each successful load.
    static inline Engine::Event<> onLanguageChange;

    // True when the resource was found and is a JSON object of strings. A missing resource
    // changes nothing; so does a malformed one (the previous dictionary and culture stay, with
    // a warning), rather than leaving the app without texts.
    static bool LoadDicionary(const std::string& path, const std::string& languageCulture);
    // The text of a key in any letter case; "<KEY>_NO_KEY_" when the dictionary lacks it.
    static std::string T(const std::string& key);
    static std::string ToUpper(const std::string& text);

    // The start-up load: the stored "locale", else the default culture (stored first).
    static void StartupLoad(const Framework::AppSettings& settings);
    // Adds the start-up load to the steps of AppEngine's creation (once per run).
    static void AddStartupLoadToAppEngine();

    // Back to the empty state of a fresh run; every engine does this when it ends.
    static void Reset();

private:
    static inline std::map<std::string, std::string> s_Dictionary;
    static inline std::string s_Culture;
    static inline bool s_StartupLoadAdded = false;
};

inline const bool kDictionaryEndsWithTheEngine = Engine::RunState::Register(&LocalisationManager::Reset);

} // namespace Vextan::Localisation
