/*
 * Chooses the picture for the blocks, times a game and posts its result to the backend.
 * SetCashAndTextures adds the coupon's image or the default to the list that TextureRandomPick
 * draws from, while BlockTexture can prefer the player's skin for the start block. GameStarted
 * sets the clock and DisplayScore reads and clears it, so a duration comes out only when they run
 * in that order.
 */
#include "minigame/MiniFunctionManager.h"

#include "core/MessageType.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Time.h"
#include "minigame/GameManager.h"
#include "minigame/GameplayController.h"
#include "minigame/PlayerData.h"
#include "minigame/ScoreAndCashManager.h"
#include "minigame/SkinsShopManager.h"
#include "rest/RestManager.h"

#include <cmath>
#include <random>

namespace Zentrel::Minigame {

using Zentrel::Framework::Data::SavedData;

void MiniFunctionManager::Awake() {
    // Found on first use or woken first: either way the one already recorded stays, unless it is
    // on its way out (then this one takes over, or none would be left).
    auto* current = Engine::SingleInstance<MiniFunctionManager>::Current();
    if (current && current != this && !current->IsMarkedForDestroy()) {
        // The early return also keeps the duplicate from subscribing to the game events or loading
        // textures.
        engine().Destroy(this);
        return;
    }
    Engine::SingleInstance<MiniFunctionManager>::Record(this);
    if (auto* gm = GameManager::Instance()) m_SetPropsSub = gm->GameStarted.Listen([this] { SetProps(); });
    SetCashAndTextures();
}

void MiniFunctionManager::OnDestroy() {
    // A duplicate on its way out must not release the record of the instance in use.
    if (Engine::SingleInstance<MiniFunctionManager>::Current() != this) return;
    m_RandomTextures.clear();
    Engine::SingleInstance<MiniFunctionManager>::Release(this);
}

void MiniFunctionManager::SetCashAndTextures() {
    m_GameCash = PlayerData::Instance().cash;
    // The product's picture needs both an id other than -1 and an image; if either is absent the
    // default goes into the list.
    if (SavedData::MinigameCouponId() != -1 && SavedData::MinigameImage())
        m_RandomTextures.push_back(SavedData::MinigameImage());
    else
        m_RandomTextures.push_back(m_DefaultTexture);
}

Engine::TexturePtr MiniFunctionManager::TextureRandomPick() {
    if (m_RandomTextures.empty()) return m_DefaultTexture;
    std::mt19937 generator(std::random_device{}());
    // Both bounds are inclusive, hence the size minus one: three textures give 0, 1 or 2. The
    // empty list has returned above, as its range would run from 0 to -1.
    index = std::uniform_int_distribution<int>(0, static_cast<int>(m_RandomTextures.size()) - 1)(generator);
    Engine::Log::Info("Selected {0} out of {1} textures", index, m_RandomTextures.size());
    return m_RandomTextures[static_cast<std::size_t>(index)];
}

void MiniFunctionManager::SetProps() {
    m_Score = 0;
    Engine::Log::Info("Score: {0}, Cash: {1}", m_Score, m_GameCash);
}

void MiniFunctionManager::GameStarted() {
    Engine::Log::Info("Game started");
    m_StartedAt = Engine::Time::time();
    // The start block shows the same picture as the blocks.
    if (auto* gameplay = GameplayController::Instance()) gameplay->UpdateSkin(BlockTexture());
}

Engine::TexturePtr MiniFunctionManager::BlockTexture() {
    if (SavedData::MinigameCouponId() != -1 && SavedData::MinigameImage()) return TextureRandomPick();
    // Started from the menu: the skin the player bought and selected.
    if (auto* shop = Engine::FindObjectOfType<SkinsShopManager>())
        for (const auto& skin : shop->skinList.skins)
            if (skin.ID == PlayerData::Instance().selectedSkinID && skin.texture) return skin.texture;
    // Also reached when there is no shop object, or when the selected skin is not listed or has no
    // texture.
    return TextureRandomPick();
}

// Gives 0 while no game is being timed, that is before GameStarted and after DisplayScore.
double MiniFunctionManager::ElapsedSeconds() const {
    return m_StartedAt ? Engine::Time::time() - *m_StartedAt : 0.0;
}

void MiniFunctionManager::DisplayScore() {
    // The whole game's seconds: a game of 83 s reports 83, not the 23 of its last minute.
    m_PlayTime = static_cast<int>(std::floor(ElapsedSeconds()));
    // Cleared only after the time is taken, since ElapsedSeconds needs the start.
    m_StartedAt.reset();
    if (auto* score = ScoreAndCashManager::Instance()) m_Score = score->currentScore;
    Engine::Log::Info("Score = {0}", m_Score);
    // A game without a coupon (id -1) posts nothing.
    if (SavedData::MinigameCouponId() >= 0)
        Vextan::Rest::RestManager::PostGame(SavedData::MinigameCouponId(), m_Score, m_PlayTime, nullptr,
                                            nullptr);
}

void MiniFunctionManager::ReturnToApp() {
    engine().messages().Post<std::string>(Vextan::Framework::MessageType::ChangeScene,
                                          std::string(MainSceneName));
}

} // namespace Zentrel::Minigame
