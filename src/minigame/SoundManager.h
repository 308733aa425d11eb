#pragma once

#include "minigame/AudioClips.h"
#include "minigame/kit/TreskSoundManger.h"

namespace Zentrel::Minigame {

// The game's sounds with the player's saved on/off setting.
class SoundManager : public TreskCasualGameKit::TreskSoundManger {
public:
    bool isSoundOn = true;

    static SoundManager* Instance();

    void toggleSoundOnOff();
    void applySoundSetting();

protected:
    void Start() override;
};

} // namespace Zentrel::Minigame
