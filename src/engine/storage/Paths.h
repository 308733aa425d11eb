#pragma once

#include <string>

namespace Engine {

// Where the app keeps things: per-user data, per-user settings, and its read-only resources.
class Paths {
public:
    // $XDG_DATA_HOME/<the app's folder> (else under ~/.local/share); created on first use.
    static std::string PersistentDataPath();
    // $XDG_CONFIG_HOME/<the app's folder> (else under ~/.config); created on first use.
    static std::string ConfigPath();
    // The assets folder: $ZENTREL_ASSETS_DIR, else share/zentrel beside the executable's bin/
    // folder (an installed app), else the one the build was made from.
    static std::string ResourcesPath();
    // The user's pictures folder: XDG_PICTURES_DIR of the user's folders file
    // ($XDG_CONFIG_HOME/user-dirs.dirs), else ~/Pictures. Not created.
    static std::string PicturesPath();

    static void SetPersistentDataPath(const std::string& path);
    static void SetConfigPath(const std::string& path);
    static void SetResourcesPath(const std::string& path);
    static void SetPicturesPath(const std::string& path);
};

} // namespace Engine
