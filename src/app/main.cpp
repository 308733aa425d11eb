/*
 * Starts the desktop app from its command line, runs it and turns the outcome into an exit code.
 * Options, log, settings and script are dealt with first, so that bad input ends the run before an
 * engine or window exists. Then the scenes are registered with the settings and a camera factory,
 * the display is opened, and the start-up scene is loaded, followed by the one asked for. The
 * script is attached last, just before the engine runs. The exit code and the screenshot are
 * settled once the run has ended.
 */
#include "beacons/BluetoothManager.h"
#include "core/AppSettings.h"
#include "data/SavedData.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/AppIdentity.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/QuitSignals.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Resources.h"
#include "engine/tracking/DesktopImageTracker.h"
#include "engine/ui/Display.h"
#include "scenes/AppScenes.h"
#include "scenes/GalleryScene.h"
#include "scenes/StartupScene.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifndef ZENTREL_VERSION
// Used when the build does not define a version.
#define ZENTREL_VERSION "0.0.0"
#endif

// Returns 2 when the log file, settings or script cannot be used, or when no display opens
// although a screenshot or script needs one. A scene that does not load gives 1.
int main(int argc, char** argv) {
    // Before anything finds a folder or a key: the names every earlier run's files and keys have.
    Engine::AppIdentity::Set({"Zentrel", "zentrel", "org.zentrel.Key"});
    CLI::App cli{"Zentrel: scan a product's marker and watch its presentation."};
    cli.set_version_flag("--version", std::string("zentrel ") + ZENTREL_VERSION);
    bool headless = false;
    double runFor = 0;
    std::string settingsPath, logFile, logLevel = "info";
    std::string screenshotPath, scriptPath, sceneName, picturesFolder;
    cli.add_flag("--headless", headless, "Run without a window (offscreen rendering)");
    cli.add_option("--run-for", runFor, "Quit after this many real seconds")->check(CLI::NonNegativeNumber);
    cli.add_option("--settings", settingsPath, "Settings file (default: assets/AppSettings.json)");
    cli.add_option("--log-file", logFile, "Also write the log to this file");
    cli.add_option("--log-level", logLevel, "Lowest level logged")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    cli.add_option("--screenshot", screenshotPath,
                   "Write a PNG of the last frame to this file when the run ends");
    cli.add_option("--script", scriptPath,
                   "Run a script of UI steps; exit code 0 when it passed, 1 when a step failed or the run "
                   "ended first, 143 when SIGTERM cut it short (130 for SIGINT)")
        ->check(CLI::ExistingFile);
    std::string cameraSpec, calibrationFile;
    cli.add_option("--camera", cameraSpec,
                   "The scanner's camera: /dev/videoN, a video or picture file, or synthetic:<product id> "
                   "(a generated view of that product's marker). Default: the first webcam, else the "
                   "generated view of the first product");
    cli.add_option("--camera-calibration", calibrationFile,
                   "Camera calibration file (OpenCV camera_matrix) instead of a field-of-view estimate")
        ->check(CLI::ExistingFile);
    cli.add_option("--pictures", picturesFolder,
                   "The folder whose photos the story lists where no file chooser answers "
                   "(default: the user's pictures folder)");
    cli.add_option("--scene", sceneName,
                   "Load this registered scene right after start-up (development screens)");
    std::vector<std::string> beacons;
    cli.add_option("--beacon", beacons,
                   "Development: a Bluetooth address that counts as a beacon heard nearby for the whole run "
                   "(repeatable), for trying discounts without a radio");
    // This macro returns from main on a bad option, and also after --help or --version, so nothing
    // below runs in those cases.
    CLI11_PARSE(cli, argc, argv);

    Engine::LogLevel level = Engine::LogLevel::Info;
    // The option check has already limited the name to three levels; Info is only the starting
    // value.
    Engine::Log::ParseLevel(logLevel, level);
    Engine::Log::SetLevel(level);
    if (!logFile.empty()) {
        if (const auto opened = Engine::Log::SetFile(logFile); !opened) {
            std::cerr << "zentrel: cannot open the log file " << logFile << ": " << opened.error() << "\n";
            return 2;
        }
    }

    if (!picturesFolder.empty()) Engine::Paths::SetPicturesPath(picturesFolder);
    // The default is worked out only when --settings was not given.
    if (settingsPath.empty())
        settingsPath = (std::filesystem::path(Engine::Paths::ResourcesPath()) / "AppSettings.json").string();
    std::string error;
    auto settings = Vextan::Framework::AppSettings::LoadFromFile(settingsPath, error);
    if (!settings) {
        std::cerr << "zentrel: bad settings: " << error << "\n";
        return 2;
    }
    // Comes after the file is read and before the scenes are registered with these settings.
    settings->ApplyEnvironment();

    // Declared before the engine, so it is destroyed after it. It is loaded here but attached only
    // once the scenes are up.
    std::unique_ptr<Engine::ScriptDriver> script;
    if (!scriptPath.empty()) {
        auto loaded = Engine::ScriptDriver::FromFile(scriptPath);
        if (!loaded) {
            std::cerr << "zentrel: bad script: " << loaded.error() << "\n";
            return 2;
        }
        script = std::move(loaded).value();
    }

    Engine::Engine engine;
    // Marker pictures and what the scanner extracts from them are kept between runs.
    Zentrel::Framework::Data::SavedData::UseMarkerCache(
        Engine::Paths::CachePath() + "/markers",
        Zentrel::Framework::Data::SavedData::DefaultMarkerCacheBytes);
    // Each visit to the scanner opens the camera anew; a synthetic camera films the marker
    // picture that sign-in cached for the product it names (or the first one).
    auto makeTracker = [cameraSpec, calibrationFile](Engine::GameObject& host) -> Engine::ImageTracker* {
        // Decoded here, the one marker picture of the run that is shown as pixels.
        auto markerPicture = [](const std::string& id) -> Engine::TexturePtr {
            using Zentrel::Framework::Data::SavedData;
            // A named product without a picture gives null; it does not fall back to another
            // product's.
            if (!id.empty()) {
                // The entry may be missing, or present but holding no picture, so both are tested
                // before decoding.
                const auto* picture = SavedData::ProductImages().find(id);
                if (!picture || !*picture) return nullptr;
                auto decoded = (*picture)->Decode();
                return decoded ? *decoded : nullptr;
            }
            for (const auto& [name, picture] : SavedData::ProductImages())
                if (picture) {
                    // The first entry that holds a picture decides: if it does not decode, the
                    // result is null and no later entry is tried.
                    auto decoded = picture->Decode();
                    return decoded ? *decoded : nullptr;
                }
            return nullptr;
        };
        // The factory keeps its own copies of the camera options, so it does not depend on main's
        // variables when a scene calls it.
        return Engine::DesktopImageTracker::AddTo(host, cameraSpec, markerPicture,
                                                  Engine::Paths::ResourcesPath(), calibrationFile);
    };
    Zentrel::Scenes::AppScenes::RegisterAll(engine.scenes(), *settings, makeTracker);
    Zentrel::Scenes::GalleryScene::Register(engine.scenes());
    Engine::Log::Info("Zentrel {0} starting{1}, assets from {2}.", ZENTREL_VERSION,
                      headless ? " headless" : "", Engine::Paths::ResourcesPath());

    // Installed before the display opens and the engine runs, so that Received can tell after the
    // run whether a signal came.
    Engine::QuitSignals::Install();
    // Headless runs draw at the reference resolution, so screenshots show every pixel of it.
    Engine::WindowOptions window;
    window.headless = headless;
    if (headless) window.width = 1080, window.height = 1920;
    auto opened = Engine::Display::Open(engine, window);
    // Declared after the engine, so it is destroyed first. It stays null when opening failed,
    // which later uses have to test.
    std::unique_ptr<Engine::Display> display = opened ? std::move(opened).value() : nullptr;
    if (!display) {
        std::cerr << "zentrel: no display: " << opened.error() << "\n";
        // Only a screenshot or a script makes a missing display fatal; otherwise the run goes on
        // without one.
        if (!screenshotPath.empty() || script) return 2;
    }
    // Drawing 1080x1920 in software is most of a headless run's work, and nobody sees those frames.
    if (display && headless) display->SetDrawOnDemand(true);

    if (!engine.LoadScene(Zentrel::Scenes::StartupScene::Name)) return 1;
    // Looked up after the start-up scene has loaded, and skipped when there is no instance.
    if (auto* scanner = Zentrel::Framework::Managers::BluetoothManager::Instance())
        for (const auto& address : beacons)
            scanner->AddDevelopmentBeacon(address);
    // Loaded on top of a completed start-up, never in place of it.
    if (!sceneName.empty() && !engine.LoadScene(sceneName)) return 1;
    if (script) script->Attach(engine, std::cerr);
    engine.Run(runFor, 60);

    int code = 0;
    if (script) {
        // SIGTERM is 15, so an unfinished script gives 143, and SIGINT, 2, gives 130. A script
        // that had already finished keeps its own result even if a signal came. Without a script,
        // a signal leaves the code at 0.
        if (const int signal = Engine::QuitSignals::Received(); signal && !script->IsFinished()) {
            // As a shell reports a program the signal ended, but after a clean stop.
            std::cerr << "zentrel: the script was cut short by signal " << signal << "\n";
            code = 128 + signal;
        } else if (!script->IsFinished()) {
            std::cerr << "zentrel: the script had not finished when the run ended\n";
            code = 1;
        } else {
            code = script->exitCode();
        }
    }
    // Taken after the run, while the display still exists; without a display it is skipped.
    if (!screenshotPath.empty() && display) {
        if (const auto written = display->SaveScreenshot(screenshotPath))
            Engine::Log::Info("Screenshot written to {0}", screenshotPath);
        else {
            std::cerr << "zentrel: screenshot failed: " << written.error() << "\n";
            // A failed screenshot turns 0 into 1 but does not hide an earlier failure: 143 stays
            // 143.
            code = code ? code : 1;
        }
    }
    Engine::Log::Info("Zentrel stopped.");
    return code;
}
