#pragma once

// The minigame scene on its own headless engine with the English texts: a fresh save folder per
// test, and the player's record, the app's run-wide data and the touches cleared on both sides of it.
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Button.h"
#include "localisation/LocalisationManager.h"
#include "minigame/GameplayController.h"
#include "minigame/PlayerData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace ZentrelTest {

class MinigameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / ("zentrel-minigame-" + std::to_string(::getpid()) +
                                                        "-" + test->test_suite_name() + "-" + test->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Engine::Paths::SetPersistentDataPath(dir.string());
        Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
        // The shipped texts, as the app runs: a key the scene names that the dictionary lacks
        // is reported, and fails the test.
        Vextan::Localisation::LocalisationManager::LoadDicionary("Localisation/", "en-GB");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    Zentrel::Minigame::GameplayController* G() { return Zentrel::Minigame::GameplayController::Instance(); }
    Engine::GameObject* Root(const std::string& name) { return engine.activeScene().FindRoot(name); }
    Engine::GameObject* Find(const std::string& path) { return Root("Canvas")->FindChild(path); }
    bool Shown(const std::string& path) { return Find(path) && Find(path)->IsActiveInHierarchy(); }
    void Press(const std::string& path) { Find(path)->GetComponent<Engine::Button>()->Press(); }

    // Puts the sliding block at `offset` from the block below along its axis, then taps.
    void PlaceAt(float offset) {
        auto& cur = G()->currentBlock->transform().localPosition;
        auto base = G()->baseBlock->transform().localPosition;
        (G()->xOrZ ? cur.x : cur.z) = (G()->xOrZ ? base.x : base.z) + offset;
        G()->Tap();
    }

    Engine::Engine engine;
    std::filesystem::path dir;
};

} // namespace ZentrelTest
