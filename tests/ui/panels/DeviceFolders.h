#pragma once

// What a device keeps for the app, in a folder of the running test's own: data and config
// folders, the preference file and the key folder.
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/storage/JsonFilePreferences.h"
#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SecureKeyStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace ZentrelTest {

// A fresh folder named after `prefix`, the process and the running test, with the app's data
// and config folders pointed into it and its resources at the repository's assets.
inline std::filesystem::path FreshDeviceFolders(const std::string& prefix) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      (prefix + "-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine::Paths::SetPersistentDataPath((dir / "data").string());
    Engine::Paths::SetConfigPath((dir / "config").string());
    Engine::Paths::SetCachePath((dir / "cache").string());
    Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
    return dir;
}

// A run of the app: an engine whose preference file, key folder and marker cache are those in
// `dir`, so what one run stored is there for the next, as on a device.
inline std::unique_ptr<Engine::Engine> EngineOnDevice(const std::filesystem::path& dir) {
    auto engine = std::make_unique<Engine::Engine>();
    // As the app's start sets it up.
    Zentrel::Framework::Data::SavedData::UseMarkerCache(
        (dir / "cache" / "markers").string(), Zentrel::Framework::Data::SavedData::DefaultMarkerCacheBytes);
    engine->services().Set<Engine::Preferences>(
        std::make_unique<Engine::JsonFilePreferences>((dir / "preferences.json").string()));
    engine->services().Set<Engine::SecureKeyStore>(
        std::make_unique<Engine::KeyFileStore>((dir / "keys").string()));
    return engine;
}

} // namespace ZentrelTest
