#pragma once

// A visit of the minigame on the whole app against the demo backend: the app's scenes on the
// headless engine, the way in from a signed-in main menu, and screenshots of the game on the way.
#include "AppOnBackend.h"
#include "DemoApp.h"
#include "PumpUntil.h"
#include "core/MessageType.h"
#include "core/SceneManager.h"
#include "data/SavedData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/MessageBus.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "minigame/GameManager.h"
#include "scenes/AppScenes.h"
#include "scenes/MinigameScene.h"
#include "scenes/StartupScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ZentrelTest {

class MinigameAppRun : public AppOnBackend {
protected:
    // The whole app from its start-up scene, with the scanner's and the AR mode's tracker from
    // `tracker` (none: the desktop default).
    void StartWholeApp(Zentrel::Scenes::ScannerScene::TrackerFactory tracker = {}) {
        NewEngine();
        Zentrel::Scenes::AppScenes::RegisterAll(engine->scenes(), DemoAppSettings(host), std::move(tracker));
        engine->LoadScene(Zentrel::Scenes::StartupScene::Name);
    }

    // Signed in as the demo user, then into the minigame as the first product's card hands over:
    // the product's id and picture, then the scene change; returns once the home screen shows.
    // A quiet machine gets there in about 3 s, a loaded one once took over 20 s: the bound only
    // catches a hang.
    void SignInAndOpenTheFirstProductsGame() {
        using Zentrel::Framework::Data::SavedData;
        ASSERT_TRUE(PumpUntil([&] { return Menu() != nullptr && Login() != nullptr; }, 20));
        SignedIn("demo", "demo-pass-2026");
        ASSERT_FALSE(SavedData::ProductInfos().empty());
        const auto& product = SavedData::ProductInfos().front();
        SavedData::MinigameCouponId() = product.productId;
        auto cover = SavedData::ProductImages()[std::to_string(product.productId)]->Decode();
        ASSERT_TRUE(cover) << cover.error();
        SavedData::MinigameImage() = *cover;
        // A scene change is refused while the menu's own still fades in.
        ASSERT_TRUE(PumpUntil([&] {
            auto* scenes = engine->FindObjectOfType<Vextan::Framework::SceneManager>();
            return scenes && !scenes->isLoading;
        }));
        Engine::MessageBus::Instance().Post<std::string>(Vextan::Framework::MessageType::ChangeScene,
                                                         std::string(Zentrel::Scenes::MinigameScene::Name));
        ASSERT_TRUE(
            PumpUntil([&] { return Zentrel::Minigame::GameManager::Instance() && Shown("HomeScreen"); }, 90));
    }

    Engine::GameObject* Find(const std::string& path) {
        auto* canvas = engine->activeScene().FindRoot("Canvas");
        return canvas ? canvas->FindChild(path) : nullptr;
    }
    bool Shown(const std::string& path) {
        auto* g = Find(path);
        return g && g->IsActiveInHierarchy();
    }
    void Press(const std::string& path) {
        auto* g = Find(path);
        ASSERT_NE(g, nullptr) << path;
        auto* b = g->GetComponent<Engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Press();
    }
    // `framesFirst` frames run with the display open before the picture is taken, for what takes
    // its size from the window (the AR camera's projection).
    void Shot(const std::string& name, int framesFirst = 0) {
        std::filesystem::create_directories(MINIGAME_SHOTS_DIR);
        // The display is opened only for the picture: drawing every frame of the run on the
        // software renderer would make the test slow, and nothing else here needs it.
        auto opened = Engine::Display::Open(*engine, {"minigame", 540, 960, true});
        ASSERT_TRUE(opened) << opened.error();
        auto display = std::move(opened).value();
        for (int frame = 0; frame < framesFirst; ++frame)
            engine->Step(1.0f / 60);
        const auto written = display->SaveScreenshot(std::string(MINIGAME_SHOTS_DIR) + "/" + name);
        EXPECT_TRUE(written) << written.error();
    }
};

} // namespace ZentrelTest
