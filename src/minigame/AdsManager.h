#pragma once

#include "core/LazySingleton.h"

#include "engine/device/RewardedAdverts.h"

#include <functional>
#include <memory>

namespace Zentrel::Minigame {

// The game's one way to the rewarded adverts of the device.
class AdsManager : public Vextan::Framework::LazySingleton<AdsManager> {
public:
    // Null: the engine's device service is used.
    Engine::RewardedAdverts* adverts = nullptr;

    // Exactly one of the two runs, later, on the main thread: `success` when the advert was
    // watched to the end, `failure` otherwise. A caller that is gone by then is not called.
    void ShowRewardedAd(std::function<void()> success, std::function<void()> failure);
};

} // namespace Zentrel::Minigame
