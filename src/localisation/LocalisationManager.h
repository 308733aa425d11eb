#pragma once

#include "core/AppSettings.h"
#include "engine/core/Event.h"

#include <map>
#include <string>

namespace Vextan::Localisation {

// The run's one dictionary: upper-case key → text in the current language, loaded from the
// text resource <path><culture> (a JSON object of strings). It belongs to the running engine
// and starts empty with each; without a running engine every call throws `std::logic_error`.
class LocalisationManager {
public:
    static const std::map<std::string, std::string>& dictionary();
    static const std::string& CurrectLanguageCulture();
    static void SetCurrectLanguageCulture(const std::string& culture);
    // Raised after each successful load.
    static Engine::Event<>& onLanguageChange();

    // True when the resource was found and is a JSON object of strings. A missing resource
    // changes nothing; so does a malformed one (the previous dictionary and culture stay, with
    // a warning), rather than leaving the app without texts.
    static bool LoadDicionary(const std::string& path, const std::string& languageCulture);
    // The text of a key in any letter case; "<KEY>_NO_KEY_" when the dictionary lacks it, with a
    // warning (once per key) when a dictionary is loaded.
    static std::string T(const std::string& key);
    static std::string ToUpper(const std::string& text);

    // The start-up load: the stored "locale", else the default culture (stored first).
    static void StartupLoad(const Framework::AppSettings& settings);
    // Adds the start-up load to the steps of AppEngine's creation (once per run).
    static void AddStartupLoadToAppEngine();

private:
    struct State;
    static State& Current();
};

} // namespace Vextan::Localisation
