#include "core/AppSettings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace Vextan::Framework {
namespace {

using nlohmann::json;

// Returns whether parsing may go on. An absent or null key is fine when optional and leaves `out`
// at its default; a value of another type fails even for an optional key. `problem` is written
// only on failure.
bool ReadText(const json& j, const char* key, std::string& out, bool required, std::string& problem) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
        if (required) problem = std::string("\"") + key + "\" is missing";
        return !required;
    }
    if (!it->is_string()) {
        problem = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

} // namespace

std::optional<AppSettings> AppSettings::Parse(const std::string& text, const std::string& origin,
                                              std::string& error) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        // Also a number too large for a double ("1e400"), which the parser reports as out of range.
        error = origin + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = origin + ": the settings must be a JSON object";
        return std::nullopt;
    }
    AppSettings s;
    std::string problem;
    bool ok = ReadText(j, "AppVersion", s.AppVersion, false, problem) &&
              ReadText(j, "LocalisationDictionaryResourcesPath", s.LocalisationDictionaryResourcesPath, true,
                       problem) &&
              ReadText(j, "DefaultLocalisationLanguageCulture", s.DefaultLocalisationLanguageCulture, true,
                       problem) &&
              ReadText(j, "RestHost", s.RestHost, true, problem) &&
              ReadText(j, "SecretAppID", s.SecretAppID, true, problem) &&
              ReadText(j, "ApiKey", s.ApiKey, true, problem) &&
              ReadText(j, "CeramistID", s.CeramistID, false, problem) &&
              ReadText(j, "MarkerID", s.MarkerID, false, problem);
    if (ok) {
        if (auto it = j.find("SaveFileVersion"); it != j.end() && !it->is_null()) {
            // Unsigned first: a value above the 64-bit signed range would wrap when read as one.
            bool fits = it->is_number_unsigned() ? it->get<std::uint64_t>() <= std::numeric_limits<int>::max()
                        : it->is_number_integer()
                            ? it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                  it->get<std::int64_t>() <= std::numeric_limits<int>::max()
                            : false;
            if (!fits) {
                problem = "\"SaveFileVersion\" must be a whole number that fits 32 bits";
                ok = false;
            } else {
                s.SaveFileVersion = it->get<int>();
            }
        }
    }
    if (ok) {
        if (auto it = j.find("ViewerSceneNames"); it != j.end() && !it->is_null()) {
            if (!it->is_array()) {
                problem = "\"ViewerSceneNames\" must be a list of texts";
                ok = false;
            } else {
                for (auto& v : *it) {
                    if (!v.is_string()) {
                        problem = "\"ViewerSceneNames\" must be a list of texts";
                        ok = false;
                        break;
                    }
                    s.ViewerSceneNames.push_back(v.get<std::string>());
                }
            }
        }
    }
    if (!ok) {
        error = origin + ": " + problem;
        return std::nullopt;
    }
    return s;
}

std::optional<AppSettings> AppSettings::LoadFromFile(const std::string& path, std::string& error) {
    // Binary mode hands the bytes to the parser without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, error);
}

void AppSettings::ApplyEnvironment() {
    auto take = [](const char* name, std::string& field) {
        // A variable that is set but empty counts as not set, so it cannot blank out a value from
        // the file.
        if (const char* v = std::getenv(name); v && *v) field = v;
    };
    take("ZENTREL_REST_HOST", RestHost);
    take("ZENTREL_API_KEY", ApiKey);
    take("ZENTREL_SECRET_APP_ID", SecretAppID);
}

} // namespace Vextan::Framework
