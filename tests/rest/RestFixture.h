/*
 * Runs REST client tests on a headless engine whose requests go to a server on the local machine,
 * and counts the callbacks that come back. SetUp builds the engine and settings, then starts the
 * client; a test passes an Outcome's callbacks to an operation, and Settle pumps frames until one
 * fires. Drain then runs the client's queue empty, so a total above one exposes a duplicate
 * answer. The callbacks hold a bare pointer to the Outcome, which must therefore outlive the call.
 */
#pragma once

#include "LoopbackServer.h"
#include "PumpUntil.h"

#include "core/AppEngine.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PreferenceStore.h"
#include "rest/RestManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace ZentrelTest {

// Counts what reached the caller of one operation.
struct Outcome {
    int completions = 0;
    int errors = 0;
    Vextan::Rest::RestUtil::RestCallError error;
    std::string result;
    int total() const { return completions + errors; }

    Vextan::Rest::RestManager::Callback Done() {
        return [this] { ++completions; };
    }
    // Leaving out show keeps result untouched, for tests that only count completions.
    template <typename T>
    Vextan::Rest::RestManager::ResultCallback<T> Result(std::function<std::string(const T&)> show = {}) {
        return [this, show](const T& value) {
            ++completions;
            if (show) result = show(value);
        };
    }
    Vextan::Rest::RestManager::ErrorCallback Failed() {
        return [this](const Vextan::Rest::RestUtil::RestCallError& e) {
            ++errors;
            error = e;
        };
    }
};

// A headless engine with the app engine's settings pointing at a loopback server and the
// backend client started as the start-up scene starts it.
class RestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zentrel-rest-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an aborted run could otherwise leak old
        // preferences into this test.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Engine::Paths::SetPersistentDataPath((folder / "data").string());
        Engine::Log::SetConsole(false);
        engine = std::make_unique<Engine::Engine>();
        Engine::PreferenceStore::Open((folder / "preferences.json").string());
        Engine::PreferenceStore::SetString("locale", "en");
        Vextan::Framework::AppSettings settings;
        settings.RestHost = server.host();
        settings.ApiKey = "zentrel-demo-app";
        settings.SecretAppID = "zentrel-demo-secret";
        Engine::GameObject::Create("AppEngine")->AddComponent<Vextan::Framework::AppEngine>(settings);
        rest = Vextan::Rest::RestManager::Create();
    }

    void TearDown() override {
        // The engine goes while the server it talks to still exists, and before the folder holding
        // its files is deleted.
        engine.reset();
        Engine::Log::SetConsole(true);
        std::filesystem::remove_all(folder);
    }

    bool Settle(Outcome& outcome, double seconds = 10) {
        // Returns at the first callback, so a second one is noticed only after Drain.
        return PumpUntil([&] { return outcome.total() > 0; }, seconds);
    }
    // A few more frames so that anything wrongly queued after the outcome shows up.
    void Drain() {
        PumpUntil([&] { return !rest->restUtil->currentCall && rest->restUtil->callQueue.empty(); }, 5);
        for (int i = 0; i < 5; ++i)
            engine->Step();
    }

    std::filesystem::path folder;
    LoopbackServer server;
    std::unique_ptr<Engine::Engine> engine;
    Vextan::Rest::RestManager* rest = nullptr;
};

} // namespace ZentrelTest
