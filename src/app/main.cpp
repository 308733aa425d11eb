#include "core/AppSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Resources.h"
#include "scenes/AppScenes.h"
#include "scenes/StartupScene.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>

#ifndef ZENTREL_VERSION
#define ZENTREL_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
    CLI::App cli{"Zentrel: scan a product's marker and watch its presentation."};
    cli.set_version_flag("--version", std::string("zentrel ") + ZENTREL_VERSION);
    bool headless = false;
    double runFor = 0;
    std::string settingsPath, logFile, logLevel = "info";
    cli.add_flag("--headless", headless, "Run without a window (offscreen rendering)");
    cli.add_option("--run-for", runFor, "Quit after this many real seconds")->check(CLI::NonNegativeNumber);
    cli.add_option("--settings", settingsPath, "Settings file (default: assets/AppSettings.json)");
    cli.add_option("--log-file", logFile, "Also write the log to this file");
    cli.add_option("--log-level", logLevel, "Lowest level logged")->check(CLI::IsMember({"info", "warning", "error"}));
    CLI11_PARSE(cli, argc, argv);

    Engine::LogLevel level = Engine::LogLevel::Info;
    Engine::Log::ParseLevel(logLevel, level);
    Engine::Log::SetLevel(level);
    if (!logFile.empty()) {
        std::string error;
        if (!Engine::Log::SetFile(logFile, &error)) {
            std::cerr << "zentrel: cannot open the log file " << logFile << ": " << error << "\n";
            return 2;
        }
    }

    if (settingsPath.empty())
        settingsPath = (std::filesystem::path(Engine::Paths::ResourcesPath()) / "AppSettings.json").string();
    std::string error;
    auto settings = Vextan::Framework::AppSettings::LoadFromFile(settingsPath, error);
    if (!settings) {
        std::cerr << "zentrel: bad settings: " << error << "\n";
        return 2;
    }
    settings->ApplyEnvironment();

    Engine::Engine engine;
    Zentrel::Scenes::AppScenes::RegisterAll(engine.scenes(), *settings);
    Engine::Log::Info("Zentrel {0} starting{1}.", ZENTREL_VERSION, headless ? " headless" : "");
    if (!engine.LoadScene(Zentrel::Scenes::StartupScene::Name)) return 1;
    engine.Run(runFor, 60);
    Engine::Log::Info("Zentrel stopped.");
    return 0;
}
