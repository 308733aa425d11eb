// The app-wide state reached through static names (the run's store, the scan context, the
// dictionary, the pop-up queue, the app engine's creation hooks, the loading overlay's warning,
// the signed-in web-services role, the input and screen state, the minigame's saved record, the
// minigame's components found in the scene on first use) belongs to the engine it ran with: the
// next engine starts from nothing, and a use with no engine running is an error that names the
// class (or, for what is found in the scene, finds nothing).
#include "core/AppEngine.h"
#include "data/SavedData.h"
#include "data/ScannedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Subscription.h"
#include "engine/storage/Paths.h"
#include "localisation/LocalisationManager.h"
#include "minigame/PlayerData.h"
#include "minigame/ScoreAndCashManager.h"
#include "rest/webservices/_TemplateProject_WebServicesManager.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Vextan::Framework::AppEngine;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessage;
using Vextan::PopUpUI::PopUpMessageManager;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::Data::ScannedData;
using Zentrel::Framework::UI::LoadingScreenManager;
using Zentrel::Minigame::PlayerData;
using Zentrel::Minigame::ScoreAndCashManager;

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& line : lines)
        n += line.find(text) != std::string::npos;
    return n;
}

struct StateCase {
    const char* owner; // the class a use without an engine is blamed on
    // Leaves something behind in the running engine.
    std::function<void()> leave;
    // In a fresh engine: true when nothing of what `leave` did is seen.
    std::function<bool()> startsFresh;
    // Looked up in the scene rather than kept: with no engine there is nothing to find, which
    // is an answer (null), not an error.
    bool foundInScene = false;
};

// Counted by the creation step the first engine adds; a step carried over would count again.
int g_CarriedSteps = 0;
// Listeners the first engine's objects got, held past that engine as a component might.
std::vector<Engine::Subscription> g_Held;
// The first engine's found instance: once that engine is gone, nothing may still hold it.
std::weak_ptr<bool> g_FoundAlive;

const StateCase kCases[] = {
    {"SavedData",
     [] {
         SavedData::MinigameCouponId() = 3;
         SavedData::Shops().emplace_back();
         SavedData::ProductMarkers()["7"] = "marker";
         SavedData::AssetImages()[1] = std::make_shared<Engine::Texture>(2, 2);
         SavedData::Product().emplace();
         SavedData::imageFetcher() = [](const std::string&, auto, auto) {};
     },
     [] {
         return SavedData::MinigameCouponId() == 0 && SavedData::Shops().empty() &&
                SavedData::ProductMarkers().empty() && SavedData::AssetImages().empty() &&
                !SavedData::Product() && !SavedData::imageFetcher();
     }},
    {"ScannedData",
     [] {
         ScannedData::ProductID() = "7";
         ScannedData::MarkerID() = "m7";
     },
     [] { return !ScannedData::ProductID() && !ScannedData::MarkerID() && !ScannedData::FacebookID(); }},
    {"LocalisationManager",
     [] {
         ASSERT_TRUE(LocalisationManager::LoadDicionary("Localisation/", "el-GR"));
         g_Held.push_back(LocalisationManager::onLanguageChange().Listen([] {}));
     },
     [] {
         return LocalisationManager::dictionary().empty() &&
                LocalisationManager::CurrectLanguageCulture().empty() &&
                !LocalisationManager::onLanguageChange().HasSubscribers() &&
                LocalisationManager::T("HELLO") == "HELLO_NO_KEY_";
     }},
    {"PopUpMessageManager",
     [] {
         PopUpMessageManager::AddMessage(std::make_shared<PopUpMessage>("waiting"));
         PopUpMessageManager::currentMessage() = std::make_shared<PopUpMessage>("on screen");
     },
     [] { return PopUpMessageManager::messagesQueue().empty() && !PopUpMessageManager::currentMessage(); }},
    {"AppEngine",
     [] {
         AppEngine::AddCreationStep([](AppEngine&) { ++g_CarriedSteps; });
         g_Held.push_back(AppEngine::ManagedUpdate().Listen([] {}));
     },
     [] {
         g_CarriedSteps = 0;
         Engine::GameObject::Create("App")->AddComponent<AppEngine>();
         return g_CarriedSteps == 0 && !AppEngine::ManagedUpdate().HasSubscribers();
     }},
    {"LoadingScreenManager", [] { LoadingScreenManager::ShowLoading(); },
     [] {
         // The warning of a missing overlay is once per engine: this one has not given it yet.
         std::vector<std::string> lines;
         auto listener =
             Engine::Log::Listen([&](Engine::LogLevel, const std::string& line) { lines.push_back(line); });
         LoadingScreenManager::ShowLoading();
         LoadingScreenManager::HideLoading();
         listener.Reset();
         return CountLines(lines, "no LoadingScreenManager exists") == 1;
     }},
    {"_TemplateProject_WebServicesManager",
     [] {
         Vextan::WebServices::_TemplateProject_WebServicesManager::CurrentUserRole() =
             Vextan::WebServices::UserRole::Author;
     },
     [] {
         return Vextan::WebServices::_TemplateProject_WebServicesManager::CurrentUserRole() ==
                Vextan::WebServices::UserRole::Unknown;
     }},
    {"Input",
     [] {
         Engine::Input::Current().Press(0);
         Engine::Input::Current().keysPressed.push_back(Engine::Key::Enter);
         Engine::Input::Current().clipboard = "copied";
     },
     [] {
         const auto& input = Engine::Input::Current();
         return !input.IsMouseButtonHeld(0) && input.keysPressed.empty() && input.clipboard.empty();
     }},
    {"Screen", [] { Engine::Screen::Current().width = 540; },
     [] { return Engine::Screen::Current().width == 1080; }},
    {"PlayerDataHandler", [] { PlayerData::Instance().cash = 12345; }, // changed in memory, never saved
     [] { return PlayerData::Instance().cash != 12345; }},
    {"ScoreAndCashManager",
     [] {
         Engine::GameObject::Create("Score")->AddComponent<ScoreAndCashManager>();
         ScoreAndCashManager* found = ScoreAndCashManager::Instance();
         ASSERT_NE(found, nullptr);
         g_FoundAlive = found->AliveFlag();
     },
     [] { return g_FoundAlive.expired() && !ScoreAndCashManager::Instance(); }, true},
};

TEST(EngineOwnedState, TwoEnginesInTurnShareNothing) {
    Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
    const std::string dataPath = Engine::Paths::PersistentDataPath();
    const auto dir =
        std::filesystem::temp_directory_path() / ("zentrel-owned-state-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Engine::Paths::SetPersistentDataPath(dir.string());
    for (const StateCase& c : kCases) {
        SCOPED_TRACE(c.owner);
        {
            Engine::Engine first;
            c.leave();
            // Within one engine the value holds (so `startsFresh` can fail at all).
            EXPECT_FALSE(c.startsFresh());
        }
        {
            Engine::Engine next;
            EXPECT_TRUE(c.startsFresh());
        }
        if (c.foundInScene) {
            EXPECT_TRUE(c.startsFresh());
            continue;
        }
        try {
            c.leave();
            ADD_FAILURE() << "used without an engine and nothing was said";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.owner) + " used without a running engine");
        }
    }
    g_Held.clear();
    Engine::Paths::SetPersistentDataPath(dataPath);
    std::filesystem::remove_all(dir);
}

} // namespace
