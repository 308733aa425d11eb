#include "minigame/GameMode.h"

#include "minigame/AudioClips.h"
#include "minigame/GameManager.h"
#include "minigame/SoundManager.h"

namespace Zentrel::Minigame {

void GameMode::StartGame() {
    if (auto* gm = GameManager::Instance()) gm->RaiseGameStarted();
    if (auto* sound = SoundManager::Instance()) sound->playSound(AudioClips::UI);
    SetEnabled(false);
}

} // namespace Zentrel::Minigame
