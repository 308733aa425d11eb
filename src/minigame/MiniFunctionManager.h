#pragma once

#include "core/LazySingleton.h"
#include "engine/core/Subscription.h"
#include "engine/render/Texture.h"

#include <optional>
#include <vector>

namespace Zentrel::Minigame {

// The minigame's link to the app: which picture the blocks carry, the score report to the
// backend and the way back to the main scene.
class MiniFunctionManager : public Vextan::Framework::LazySingleton<MiniFunctionManager> {
public:
    std::vector<Engine::TexturePtr> m_RandomTextures;
    Engine::TexturePtr m_DefaultTexture;
    int index = -1;

    static constexpr const char* MainSceneName = "Main-New";

    // The game just played, as reported to the backend.
    int m_Score = 0;
    int m_PlayTime = 0;
    float m_GameCash = 0;

    void SetCashAndTextures();
    Engine::TexturePtr TextureRandomPick();
    // The blocks' picture for the game starting now: the product's when there is one, else
    // the selected skin's, else the default.
    Engine::TexturePtr BlockTexture();
    void SetProps();
    void GameStarted();
    void DisplayScore();
    void ReturnToApp();

    // Seconds of the running game on the engine's clock, so a scripted run measures what it plays.
    double ElapsedSeconds() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::optional<double> m_StartedAt;
    Engine::Subscription m_SetPropsSub;
};

} // namespace Zentrel::Minigame
