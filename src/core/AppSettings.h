#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Vextan::Framework {

// The app's one settings asset: backend host, OAuth2 client, dictionary location.
struct AppSettings {
    std::string AppVersion;
    std::string LocalisationDictionaryResourcesPath;
    std::string DefaultLocalisationLanguageCulture;
    int SaveFileVersion = 0;
    std::string RestHost;
    std::string SecretAppID;
    std::string ApiKey;
    std::vector<std::string> ViewerSceneNames;
    std::string CeramistID;
    std::string MarkerID;

    // Reads a settings file. On failure returns nothing and puts a one-line reason naming the
    // file and the problem into `error`.
    static std::optional<AppSettings> LoadFromFile(const std::string& path, std::string& error);
    static std::optional<AppSettings> Parse(const std::string& json, const std::string& origin,
                                            std::string& error);
    // ZENTREL_REST_HOST, ZENTREL_API_KEY and ZENTREL_SECRET_APP_ID, when set, win over the file.
    void ApplyEnvironment();
};

} // namespace Vextan::Framework
