/*
 * Shows a rewarded advert through the device's service, or the one set in `adverts`, and turns its
 * outcome into one of two callbacks. Either callback may be empty.
 */
#include "minigame/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/device/RewardedAdverts.h"
#include "minigame/UIManager.h"

#include <memory>

namespace Zentrel::Minigame {

void AdsManager::ShowRewardedAd(std::function<void()> success, std::function<void()> failure) {
    Engine::RewardedAdverts* service = adverts ? adverts : services().Find<Engine::RewardedAdverts>();
    if (!service) {
        // Still one answer, so the asking screen is never left waiting.
        Engine::Log::Warning("No advert service; the rewarded advert counts as not watched.");
        // Deferred even with a delay of 0, so the caller never gets its answer from inside its own
        // call.
        Invoke(
            [failure] {
                if (failure) failure();
            },
            0);
        return;
    }
    service->Show([success = std::move(success), failure = std::move(failure)](bool rewarded) {
        if (rewarded) {
            // The reward notice is asked for before the caller's `success` runs.
            if (auto* ui = UIManager::Instance()) ui->ShowRewardEarned();
            if (success) success();
        } else if (failure) {
            failure();
        }
    });
}

} // namespace Zentrel::Minigame
